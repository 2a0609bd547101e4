#pragma once

// A small VST3 host made of the SDK's interfaces alone: it loads a bundle's shared
// library, creates the audio effect's component and edit controller, negotiates buses
// and calls process() with buffers, parameter changes and events of its own. Tests use
// it to see exactly what crosses the VST3 boundary, including what hosts do that the
// framework's own hosting classes never do (passing a bus with more channels than the
// negotiated arrangement, for one).
//
// Nothing in the process path allocates: parameter changes and events live in
// fixed-size storage that is filled again for each block.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace RawVst3
{
using Steinberg::int32;
using Steinberg::tresult;
namespace Vst = Steinberg::Vst;

// An object the host owns and keeps alive for as long as the plug-in may use it, so it
// keeps no reference count.
template <typename Interface>
class HostObject : public Interface
{
public:
    tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Interface::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Interface*> (this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The points of one parameter within a block, in ascending sample offsets.
class ParamValueQueue final : public HostObject<Vst::IParamValueQueue>
{
public:
    static constexpr int maxPoints = 16;

    void reset (Vst::ParamID newId) noexcept { id = newId; numPoints = 0; }

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return numPoints; }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override;

private:
    Vst::ParamID id = Vst::kNoParamId;
    std::array<std::pair<int32, Vst::ParamValue>, maxPoints> points {};
    int32 numPoints = 0;
};

// One block's parameter changes: at most one queue per parameter.
class ParameterChanges final : public HostObject<Vst::IParameterChanges>
{
public:
    static constexpr int maxQueues = 64;

    void clear() noexcept { numQueues = 0; }

    // Adds a point for a parameter at a sample offset; offsets per parameter must rise.
    bool set (Vst::ParamID id, int32 sampleOffset, double normalisedValue) noexcept;

    int32 PLUGIN_API getParameterCount() override { return numQueues; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override;

private:
    std::array<ParamValueQueue, maxQueues> queues;
    int32 numQueues = 0;
};

// One block's events, in the order they were added.
class EventList final : public HostObject<Vst::IEventList>
{
public:
    static constexpr int maxEvents = 128;

    void clear() noexcept { numEvents = 0; }
    bool noteOn (int32 sampleOffset, int pitch, float velocity) noexcept;
    bool noteOff (int32 sampleOffset, int pitch) noexcept;

    int32 PLUGIN_API getEventCount() override { return numEvents; }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override;
    tresult PLUGIN_API addEvent (Vst::Event& e) override;

private:
    std::array<Vst::Event, maxEvents> events {};
    int32 numEvents = 0;
};

class HostApplication final : public HostObject<Vst::IHostApplication>
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override;
    // Messages and attribute lists are not offered: the component and the controller
    // are connected directly.
    tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override;
};

// What the controller tells the host of parameter edits, from whichever thread.
class ComponentHandler final : public HostObject<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override;
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return Steinberg::kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return Steinberg::kResultOk; }

    // The value of the parameter's last edit, if there was one.
    std::optional<double> lastEdit (Vst::ParamID id) const;

private:
    mutable std::mutex lock;
    std::map<Vst::ParamID, double> edits;
};

// The bundle's shared library, entered and with its factory, until destruction.
class Module
{
public:
    explicit Module (const std::string& bundlePath);
    ~Module();

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;

    Steinberg::IPluginFactory* getFactory() const noexcept { return factory; }
    const std::string& getError() const noexcept { return error; }

private:
    void* library = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
    std::string error;
};

// A bus as the host negotiates and feeds it: the arrangement it asks for, whether it
// activates it, and how many channels it then passes in ProcessData (which a host may
// leave at the bus's original count).
struct BusSetup
{
    Vst::SpeakerArrangement arrangement = Vst::SpeakerArr::kStereo;
    bool active = true;
    int hostChannels = 2;
};

struct Layout
{
    std::vector<BusSetup> inputs, outputs;
};

// One instance of the module's audio effect class, with its edit controller connected.
class Plugin
{
public:
    explicit Plugin (const Module& module);
    ~Plugin();

    Plugin (const Plugin&) = delete;
    Plugin& operator= (const Plugin&) = delete;

    bool isLoaded() const noexcept { return processor != nullptr && controller != nullptr; }
    const std::string& getError() const noexcept { return error; }

    Vst::IComponent& getComponent() const noexcept { return *component; }
    Vst::IEditController& getController() const noexcept { return *controller; }
    const ComponentHandler& getHostView() const noexcept { return componentHandler; }

    Vst::SpeakerArrangement getArrangement (Vst::BusDirection direction, int32 bus) const;

    // Stops processing if it runs, then as a host re-prepares: setBusArrangements,
    // activateBus per bus, setupProcessing, setActive (true), setProcessing (true).
    // The host buffers take the layout's channel counts. Says why it failed, or "".
    std::string prepare (const Layout& layout, double sampleRate, int maxBlockSize);

    // setProcessing (false), setActive (false).
    void stop();

    // Host buffers of the prepared layout.
    float* input (int bus, int channel) noexcept { return inputBuses[(size_t) bus].channels[(size_t) channel].data(); }
    float* output (int bus, int channel) noexcept { return outputBuses[(size_t) bus].channels[(size_t) channel].data(); }

    // process() on the host buffers; parameter changes, events and context may be null.
    tresult process (int numSamples, Vst::IParameterChanges* changes = nullptr, Vst::IEventList* events = nullptr,
                     Vst::ProcessContext* context = nullptr) noexcept;

    std::vector<Vst::ParameterInfo> getParameterInfos() const;
    // The id of the parameter with this title, or kNoParamId.
    Vst::ParamID findParameter (const std::string& title) const;
    // The parameter that the controller maps a MIDI controller of the event input to.
    std::optional<Vst::ParamID> getControllerParameter (int channel, Vst::CtrlNumber controllerNumber) const;

    // The component's state, and restoring it the way a host does (component, then
    // controller); false when the component refuses it.
    std::string getState() const;
    bool setState (const std::string& state);

private:
    struct HostBus
    {
        std::vector<std::vector<float>> channels;
        std::vector<float*> pointers;
    };

    HostApplication hostApplication;
    ComponentHandler componentHandler;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    std::string error;
    bool processing = false;

    std::vector<HostBus> inputBuses, outputBuses;
    std::vector<Vst::AudioBusBuffers> inputBuffers, outputBuffers;
    ParameterChanges outputChanges; // what the plug-in reports back, as hosts offer it
};

// A title of the plug-in's parameter list as plain ASCII.
std::string toAscii (const Vst::String128 text);
} // namespace RawVst3
