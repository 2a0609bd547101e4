/*
 * Loads a VST3 bundle on Linux and drives its plug-in through the bare SDK interfaces, as a host
 * would. A Module opens the shared library and holds its factory; a Plugin built from it creates
 * and connects component, controller and processor, and must be destroyed before the Module
 * because its teardown calls into that library. Both constructors report failure by leaving a text
 * in error. After that, prepare negotiates buses and allocates buffers, process runs one block
 * over them, and stop undoes the activation. The parameter and event lists have fixed capacities
 * and refuse what doesn't fit, while ComponentHandler records the edits the plug-in reports.
 */
#include "host/RawVst3Host.h"

#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace RawVst3
{
namespace
{
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;

// A successful query hands over a counted reference, so the caller must release the result. A null
// object gives null, which lets lookups be chained without checks.
template <typename Interface, typename Object>
Interface* queryInterface (Object* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing.
template <typename Interface>
void release (Interface*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}
} // namespace

// Stops at the terminator or after 128 units, so an unterminated title doesn't run past the array.
// Units of 128 and above become '?': "é" (233) gives one '?'.
std::string toAscii (const Vst::String128 text)
{
    std::string result;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        result += text[i] < 128 ? (char) text[i] : '?';
    return result;
}

//==============================================================================
tresult PLUGIN_API ParamValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= numPoints)
        return kResultFalse;
    sampleOffset = points[(size_t) index].first;
    value = points[(size_t) index].second;
    return kResultTrue;
}

// Points stay in the order they are added and nothing sorts them, so callers add them by rising
// sampleOffset, as VST3 expects. index receives the new point's slot, and is left alone when the
// queue is full.
tresult PLUGIN_API ParamValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    if (numPoints == maxPoints)
        return kResultFalse;
    index = numPoints++;
    points[(size_t) index] = { sampleOffset, value };
    return kResultTrue;
}

// Two calls for the same id share one queue: offsets 0 and 64 become its points 0 and 1. False
// means that either the queues or this queue's points have run out. index first receives the
// queue's position, then is reused for the point's.
bool ParameterChanges::set (Vst::ParamID id, int32 sampleOffset, double normalisedValue) noexcept
{
    int32 index = 0;
    auto* queue = addParameterData (id, index);
    return queue != nullptr && queue->addPoint (sampleOffset, normalisedValue, index) == kResultTrue;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < numQueues ? &queues[(size_t) index] : nullptr;
}

// Returns the existing queue for an id before opening a new one, so an id doesn't appear twice in
// a block. When all slots are taken the result is null and index equals numQueues, which is not a
// valid position.
Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    for (index = 0; index < numQueues; ++index)
        if (queues[(size_t) index].getParameterId() == id)
            return &queues[(size_t) index];

    if (numQueues == maxQueues)
        return nullptr;
    index = numQueues++;
    // The search above matches on the queue's id, so the slot must carry the new one before it is
    // handed out.
    queues[(size_t) index].reset (id);
    return &queues[(size_t) index];
}

bool EventList::noteOn (int32 sampleOffset, int pitch, float velocity) noexcept
{
    Vst::Event e {};
    e.sampleOffset = sampleOffset;
    e.type = Vst::Event::kNoteOnEvent;
    // The fields are channel, pitch, tuning, velocity, length and note id; -1 means the note has
    // no id, so a note-off is matched by channel and pitch.
    e.noteOn = { 0, (Steinberg::int16) pitch, 0.0f, velocity, 0, -1 };
    return addEvent (e) == kResultTrue;
}

bool EventList::noteOff (int32 sampleOffset, int pitch) noexcept
{
    Vst::Event e {};
    e.sampleOffset = sampleOffset;
    e.type = Vst::Event::kNoteOffEvent;
    // The order differs from noteOn: velocity and note id come before tuning here.
    e.noteOff = { 0, (Steinberg::int16) pitch, 0.0f, -1, 0.0f };
    return addEvent (e) == kResultTrue;
}

tresult PLUGIN_API EventList::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0 || index >= numEvents)
        return kResultFalse;
    e = events[(size_t) index];
    return kResultTrue;
}

// Stores a copy, so the caller's event may go out of scope, as the local ones in noteOn and
// noteOff do.
tresult PLUGIN_API EventList::addEvent (Vst::Event& e)
{
    if (numEvents == maxEvents)
        return kResultFalse;
    events[(size_t) numEvents++] = e;
    return kResultTrue;
}

// Keeps just the latest value per parameter. The lock lets a test read lastEdit while the plug-in
// reports from another thread.
tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    const std::lock_guard<std::mutex> guard (lock);
    edits[id] = value;
    return kResultOk;
}

// An empty result means the parameter was never edited, which a plain 0.0 could not tell apart
// from an edit to zero.
std::optional<double> ComponentHandler::lastEdit (Vst::ParamID id) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = edits.find (id);
    return found != edits.end() ? std::optional<double> (found->second) : std::nullopt;
}

tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const char* ours = "Quillfen test host";
    // Clearing all 128 units first also supplies the terminator, which the copy loop below doesn't
    // write.
    std::fill (name, name + 128, 0);
    for (int i = 0; ours[i] != 0; ++i)
        name[i] = (Vst::TChar) ours[i];
    return kResultOk;
}

// Plug-ins ask the host here for objects such as messages and attribute lists; this host offers
// none, so they get null and a refusal.
tresult PLUGIN_API HostApplication::createInstance (Steinberg::TUID, Steinberg::TUID, void** obj)
{
    *obj = nullptr;
    return kResultFalse;
}

//==============================================================================
Module::Module (const std::string& bundlePath)
{
    const auto path = bundlePath + "/Contents/x86_64-linux/Quillfen.so";
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call, and
    // RTLD_LOCAL keeps the plug-in's symbols from resolving those of other libraries.
    library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        error = std::string ("cannot load ") + path + ": " + dlerror();
        return;
    }

    // The module entry is optional for a Linux bundle; JUCE exports one.
    using EntryFunction = bool (*) (void*);
    if (auto entry = reinterpret_cast<EntryFunction> (dlsym (library, "ModuleEntry")))
    {
        // On failure entered stays false, so the destructor closes the library without calling
        // ModuleExit.
        if (! entry (library))
        {
            error = "ModuleEntry failed";
            return;
        }
        entered = true;
    }

    using FactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();
    auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (library, "GetPluginFactory"));
    factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
        error = "no GetPluginFactory or no factory";
}

// The order matters: releasing the factory and calling ModuleExit both run code inside the
// library, so dlclose comes last.
Module::~Module()
{
    release (factory);
    if (entered)
        if (auto exit = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit")))
            exit();
    if (library != nullptr)
        dlclose (library);
}

//==============================================================================
Plugin::Plugin (const Module& module)
{
    auto* factory = module.getFactory();
    if (factory == nullptr)
    {
        error = module.getError();
        return;
    }

    // Takes the first audio effect class that can be created; other categories, such as a separate
    // controller class, are skipped.
    for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        Steinberg::PClassInfo info {};
        if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;
        void* created = nullptr;
        if (factory->createInstance (info.cid, Vst::IComponent::iid, &created) == kResultOk)
            component = static_cast<Vst::IComponent*> (created);
    }
    if (component == nullptr || component->initialize (&hostApplication) != kResultOk)
    {
        error = "no audio effect component, or it does not initialise";
        return;
    }

    // The controller may be the component itself; otherwise the factory makes it.
    controller = queryInterface<Vst::IEditController> (component);
    // Only a controller made separately needs its own initialize and a connection to the
    // component; one found on the component was initialised with it.
    if (controller == nullptr)
    {
        Steinberg::TUID controllerId {};
        void* created = nullptr;
        if (component->getControllerClassId (controllerId) == kResultOk
            && factory->createInstance (controllerId, Vst::IEditController::iid, &created) == kResultOk)
            controller = static_cast<Vst::IEditController*> (created);
        if (controller == nullptr || controller->initialize (&hostApplication) != kResultOk)
        {
            error = "no edit controller, or it does not initialise";
            return;
        }

        componentConnection = queryInterface<Vst::IConnectionPoint> (component);
        controllerConnection = queryInterface<Vst::IConnectionPoint> (controller);
        // Connecting takes both ends, and the destructor tests the same pair before it
        // disconnects.
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }
    }

    if (controller != nullptr)
        controller->setComponentHandler (&componentHandler);

    processor = queryInterface<Vst::IAudioProcessor> (component);
    if (processor == nullptr)
        error = "the component is no audio processor";
}

// Processing stops first and the two halves are disconnected while both still exist; the
// references are dropped after that.
Plugin::~Plugin()
{
    stop();
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }
    release (componentConnection);
    release (controllerConnection);
    release (processor);

    const bool separateController = controller != nullptr && static_cast<Steinberg::FUnknown*> (controller)
                                                                 != static_cast<Steinberg::FUnknown*> (component);
    if (separateController)
        controller->terminate();
    release (controller);
    if (component != nullptr)
        component->terminate();
    release (component);
}

// The result code is ignored: if the plug-in rejects the bus and writes nothing, kEmpty comes
// back.
Vst::SpeakerArrangement Plugin::getArrangement (Vst::BusDirection direction, int32 bus) const
{
    Vst::SpeakerArrangement arrangement = Vst::SpeakerArr::kEmpty;
    processor->getBusArrangement (direction, bus, arrangement);
    return arrangement;
}

// Returns an empty string on success, otherwise the step that failed. The steps follow the order
// VST3 prescribes: arrangements and bus activation, then setupProcessing, then setActive, then
// setProcessing.
std::string Plugin::prepare (const Layout& layout, double sampleRate, int maxBlockSize)
{
    // Bus arrangements and the process setup may change only while the component is inactive, so a
    // repeated prepare has to leave the running state first.
    stop();

    std::vector<Vst::SpeakerArrangement> ins, outs;
    for (const auto& bus : layout.inputs)
        ins.push_back (bus.arrangement);
    for (const auto& bus : layout.outputs)
        outs.push_back (bus.arrangement);
    if (processor->setBusArrangements (ins.data(), (int32) ins.size(), outs.data(), (int32) outs.size()) != kResultTrue)
        return "setBusArrangements refused the arrangement";

    for (const auto direction : { Vst::kInput, Vst::kOutput })
    {
        const auto& buses = direction == Vst::kInput ? layout.inputs : layout.outputs;
        for (size_t b = 0; b < buses.size(); ++b)
            if (component->activateBus (Vst::kAudio, direction, (int32) b, buses[b].active) != kResultTrue)
                return "activateBus failed";
    }
    // The result is not checked, so a plug-in without an event input can still be prepared.
    component->activateBus (Vst::kEvent, Vst::kInput, 0, true);

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };
    if (processor->setupProcessing (setup) != kResultOk)
        return "setupProcessing failed";
    if (component->setActive (true) != kResultOk)
        return "setActive failed";
    processor->setProcessing (true);
    processing = true;

    // Channel counts come from hostChannels, not from the arrangement, so a layout can hand the
    // plug-in a different number of channels than was negotiated.
    const auto makeBuses = [maxBlockSize] (const std::vector<BusSetup>& setups, std::vector<HostBus>& buses,
                                           std::vector<Vst::AudioBusBuffers>& buffers)
    {
        buses.assign (setups.size(), {});
        buffers.assign (setups.size(), {});
        for (size_t b = 0; b < setups.size(); ++b)
        {
            // A bus with 2 host channels and a maxBlockSize of 256 gets two zeroed vectors of 256
            // samples. process must therefore not be asked for more than maxBlockSize samples.
            buses[b].channels.assign ((size_t) setups[b].hostChannels, std::vector<float> ((size_t) maxBlockSize, 0.0f));
            for (auto& channel : buses[b].channels)
                buses[b].pointers.push_back (channel.data());
            buffers[b].numChannels = setups[b].hostChannels;
            buffers[b].silenceFlags = 0;
            // channelBuffers32 points into pointers, which points into channels. buses has its
            // final size before the loop, so none of these addresses move until the next prepare.
            buffers[b].channelBuffers32 = buses[b].pointers.data();
        }
    };
    makeBuses (layout.inputs, inputBuses, inputBuffers);
    makeBuses (layout.outputs, outputBuses, outputBuffers);
    return {};
}

// Does nothing unless prepare got as far as setting processing, which is why the destructor can
// call it even after a failed construction.
void Plugin::stop()
{
    if (! processing)
        return;
    processor->setProcessing (false);
    component->setActive (false);
    processing = false;
}

// Works on the buffers from the last prepare: tests fill inputBuses before the call and read
// outputBuses after it. changes, events and context are passed on as given, null included.
tresult Plugin::process (int numSamples, Vst::IParameterChanges* changes, Vst::IEventList* events,
                         Vst::ProcessContext* context) noexcept
{
    // Leaves outputChanges with the changes of this block alone.
    outputChanges.clear();

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = (int32) inputBuffers.size();
    data.numOutputs = (int32) outputBuffers.size();
    data.inputs = inputBuffers.data();
    data.outputs = outputBuffers.data();
    data.inputParameterChanges = changes;
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = events;
    data.processContext = context;
    return processor->process (data);
}

std::vector<Vst::ParameterInfo> Plugin::getParameterInfos() const
{
    std::vector<Vst::ParameterInfo> infos ((size_t) controller->getParameterCount());
    for (size_t i = 0; i < infos.size(); ++i)
        controller->getParameterInfo ((int32) i, infos[i]);
    return infos;
}

// Titles are compared after toAscii, so a non-ASCII character has to be written as '?' in the
// argument. The first match wins, and kNoParamId means there was none.
Vst::ParamID Plugin::findParameter (const std::string& title) const
{
    for (const auto& info : getParameterInfos())
        if (toAscii (info.title) == title)
            return info.id;
    return Vst::kNoParamId;
}

// Empty both when the controller has no MIDI mapping and when it assigns no parameter to this
// controller number. The query is made for event bus 0.
std::optional<Vst::ParamID> Plugin::getControllerParameter (int channel, Vst::CtrlNumber controllerNumber) const
{
    auto* mapping = queryInterface<Vst::IMidiMapping> (controller);
    if (mapping == nullptr)
        return {};

    Vst::ParamID id = Vst::kNoParamId;
    const bool mapped = mapping->getMidiControllerAssignment (0, (Steinberg::int16) channel, controllerNumber, id) == kResultTrue;
    mapping->release();
    return mapped ? std::optional<Vst::ParamID> (id) : std::nullopt;
}

std::string Plugin::getState() const
{
    // Passing false makes the IPtr adopt the reference that new already holds; adding another
    // would leak the stream.
    Steinberg::IPtr<Steinberg::MemoryStream> stream (new Steinberg::MemoryStream(), false);
    if (component->getState (stream) != kResultOk)
        return {};
    // The explicit length keeps zero bytes in the state, which a plain C string would cut at.
    return { stream->getData(), (size_t) stream->getSize() };
}

bool Plugin::setState (const std::string& state)
{
    Steinberg::IPtr<Steinberg::MemoryStream> stream (new Steinberg::MemoryStream(), false);
    int32 written = 0;
    stream->write (const_cast<char*> (state.data()), (int32) state.size(), &written);

    // Writing left the position at the end, so without this seek the component would read nothing.
    stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    if (component->setState (stream) != kResultOk)
        return false;
    // A controller may not implement it (kNotImplemented); hosts go on regardless.
    stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (stream);
    return true;
}
} // namespace RawVst3
