#pragma once

// The renderer's audio files: a check of a WAV or AIFF file's chunk structure against
// the file's real size before the framework's readers see it, reading, and writing by
// the output file's extension.
//
// The framework's readers trust every length in a header: a frame count of 0x80000000
// becomes a negative length, a data size beyond the file a read of gigabytes of zeros,
// and an encoding they do not know a bare failure. The check below reads only the
// chunk headers, so it is quick whatever the sizes say.

#include <juce_audio_formats/juce_audio_formats.h>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace AudioFiles
{
constexpr int kLowestRate = 8000, kHighestRate = 768000;

// What the check found. frames counts the whole frames the file really holds.
struct Info
{
    bool isAiff = false;
    int channels = 0;
    double sampleRate = 0;
    int bitsPerSample = 0;
    juce::int64 frames = 0;
    // The data size was larger than the whole file, as recorders write while they are
    // still recording; frames counts what is there up to the end of the file.
    bool readsToEndOfFile = false;
    // Where the IDs of the chunks that carry no audio format or data (text, markers,
    // XML and the like) start, in file order.
    std::vector<juce::int64> otherChunks;
};

namespace detail
{
inline juce::uint32 le (const juce::uint8* p, int bytes)
{
    juce::uint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

inline juce::uint32 be (const juce::uint8* p, int bytes)
{
    juce::uint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline juce::String chunkId (const juce::uint8* p)
{
    juce::String id;
    for (int i = 0; i < 4; ++i)
        id << (p[i] >= 32 && p[i] < 127 ? (char) p[i] : '?');
    return id;
}

inline bool isId (const juce::uint8* p, const char* id) { return std::memcmp (p, id, 4) == 0; }

// Fixed-size reads by position; a read that the file's end cuts short fails.
class Bytes
{
public:
    explicit Bytes (const juce::File& file) : stream (file) {}
    bool opened() const { return stream.openedOk(); }
    juce::int64 size() { return stream.getTotalLength(); }
    bool read (juce::int64 position, juce::uint8* out, int n) { return stream.setPosition (position) && stream.read (out, n) == n; }

private:
    juce::FileInputStream stream;
};

inline juce::String notSupported (const juce::String& encoding)
{
    return "uses " + encoding + ", which is not supported (PCM of 8, 16, 24 or 32 bits and 32-bit float are)";
}

// The problem with an encoding, or nothing for one the framework reads correctly.
inline juce::String checkEncoding (bool isFloat, int bits)
{
    if (isFloat && bits == 64)
        return notSupported ("64-bit float samples");
    if (isFloat && bits != 32)
        return "has a header that contradicts itself: it tags " + juce::String (bits) + "-bit samples as float";
    if (! isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return notSupported (juce::String (bits) + "-bit PCM");
    return {};
}

inline juce::String cutShort (const juce::String& chunk, juce::int64 size)
{
    return "is cut short: its '" + chunk + "' chunk of " + juce::String (size) + " bytes runs past the end of the file";
}

inline juce::String inspectWav (Bytes& bytes, Info& info)
{
    const auto fileSize = bytes.size();
    juce::uint8 head[12];
    bytes.read (0, head, 12);
    const bool isRf64 = isId (head, "RF64");
    // A RIFF size beyond the file comes from a recorder that never went back to write
    // it; the chunks are then walked up to the end of the file.
    const juce::int64 riffEnd = 8 + (juce::int64) le (head + 4, 4);
    const auto end = isRf64 || riffEnd > fileSize ? fileSize : riffEnd;

    bool hasFormat = false, hasData = false, isFloat = false, dataBeforeFormat = false;
    juce::int64 dataBytes = 0, rf64DataSize = -1;
    int blockAlign = 0;

    // Walked as the framework's reader walks it: a chunk starts wherever the last one
    // ended short of the end, even if its header reaches past that end.
    for (juce::int64 position = 12; position < end && ! info.readsToEndOfFile;)
    {
        juce::uint8 chunk[8];
        if (! bytes.read (position, chunk, 8))
            break; // the file ends inside a header, and so does the framework's walk
        const auto id = chunkId (chunk);
        juce::int64 size = le (chunk + 4, 4);
        const auto body = position + 8;

        if (isId (chunk, "data"))
        {
            if (hasData)
                return "has more than one 'data' chunk";
            dataBeforeFormat = ! hasFormat;
            hasData = true;
            if (isRf64 && size == 0xFFFFFFFF && rf64DataSize >= 0)
                size = rf64DataSize;
            if (body + size > fileSize)
            {
                if (size <= fileSize)
                    return "is cut short: its audio data should have " + juce::String (size) + " bytes, the file ends after "
                           + juce::String (fileSize - body);
                size = fileSize - body;
                info.readsToEndOfFile = true;
            }
            dataBytes = size;
        }
        else if (body + size > fileSize)
        {
            return cutShort (id, size);
        }
        else if (isId (chunk, "ds64") && isRf64)
        {
            juce::uint8 ds64[16];
            if (size < 28 || ! bytes.read (body, ds64, 16))
                return "has a 'ds64' chunk of " + juce::String (size) + " bytes, too short";
            rf64DataSize = (juce::int64) ((juce::uint64) le (ds64 + 8, 4) | ((juce::uint64) le (ds64 + 12, 4) << 32));
        }
        else if (isId (chunk, "fmt "))
        {
            if (hasFormat)
                return "has more than one 'fmt ' chunk";
            hasFormat = true;
            juce::uint8 fmt[40] {};
            if (size < 16 || ! bytes.read (body, fmt, (int) juce::jmin<juce::int64> (size, 40)))
                return "has a format chunk of " + juce::String (size) + " bytes, too short";

            int tag = (int) le (fmt, 2);
            info.channels = (int) le (fmt + 2, 2);
            info.sampleRate = le (fmt + 4, 4);
            blockAlign = (int) le (fmt + 12, 2);
            info.bitsPerSample = (int) le (fmt + 14, 2);

            if (tag == 0xFFFE) // WAVE_FORMAT_EXTENSIBLE: the encoding is the sub-format's first two bytes
            {
                static const juce::uint8 guidTail[14] = { 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71 };
                if (size < 40)
                    return "has an extensible format chunk of " + juce::String (size) + " bytes, too short";
                tag = std::memcmp (fmt + 26, guidTail, 14) == 0 ? (int) le (fmt + 24, 2) : -1;
            }

            isFloat = tag == 3;
            if (tag != 1 && tag != 3)
            {
                const std::pair<int, const char*> names[] = { { 2, "Microsoft ADPCM" }, { 6, "A-law" }, { 7, "mu-law" },
                                                              { 0x11, "IMA ADPCM" }, { 0x55, "MP3" } };
                juce::String name = tag < 0 ? "an unknown sub-format" : "encoding 0x" + juce::String::toHexString (tag).paddedLeft ('0', 4);
                for (const auto& [code, text] : names)
                    if (code == tag)
                        name = text;
                return notSupported (name);
            }
        }
        else
        {
            info.otherChunks.push_back (position);
        }
        position = body + size + (size & 1);
    }

    if (! hasFormat)
        return "has no format chunk ('fmt ')";
    if (! hasData)
        return "has no audio data (no 'data' chunk)";
    if (dataBeforeFormat)
        return "has its 'data' chunk before its format chunk, which is not supported";
    if (const auto problem = checkEncoding (isFloat, info.bitsPerSample); problem.isNotEmpty())
        return problem;
    if (info.channels == 0)
        return "has no channels";
    const int frameBytes = info.channels * info.bitsPerSample / 8;
    if (blockAlign != frameBytes)
        return "has a header that contradicts itself: " + juce::String (info.channels) + " channels of "
               + juce::String (info.bitsPerSample) + " bits make frames of " + juce::String (frameBytes)
               + " bytes, its block size is " + juce::String (blockAlign);
    info.frames = dataBytes / frameBytes;
    return {};
}

// The 80-bit extended float of an AIFF sample rate.
inline double extendedToDouble (const juce::uint8* p)
{
    const int exponent = (int) (be (p, 2) & 0x7FFF);
    const double mantissa = (double) be (p + 2, 4) * 4294967296.0 + (double) be (p + 6, 4);
    const double value = std::ldexp (mantissa, exponent - 16383 - 63);
    return (p[0] & 0x80) != 0 ? -value : value;
}

// A rate for a message, in whole Hz; an AIFF rate can lie beyond every integer.
inline juce::String rateText (double rate)
{
    return std::abs (rate) < 1.0e18 ? juce::String ((juce::int64) rate) : juce::String (rate);
}

// Whether an AIFF 'MARK' or 'COMT' chunk's entries fit inside it. The framework's
// reader walks the count its first two bytes give, reading on past the chunk's end, so
// a count that lies costs it tens of thousands of reads of up to 64 KB each.
inline bool entriesFit (Bytes& bytes, juce::int64 body, juce::int64 size, bool isComment)
{
    juce::uint8 count[2];
    if (size < 2 || ! bytes.read (body, count, 2))
        return false;
    const int headerBytes = isComment ? 8 : 7; // time stamp, id, text length | id, position, text length
    juce::int64 position = body + 2;
    for (auto entries = be (count, 2); entries > 0; --entries)
    {
        juce::uint8 header[8];
        if (position + headerBytes > body + size || ! bytes.read (position, header, headerBytes))
            return false;
        // A comment's text is padded to an even length; a marker's Pascal string is
        // padded so that it and its length byte make an even count.
        const juce::int64 text = isComment ? be (header + 6, 2) : header[6];
        position += headerBytes + text + (isComment ? (text & 1) : 1 - (text & 1));
    }
    return position <= body + size;
}

inline juce::String inspectAiff (Bytes& bytes, Info& info)
{
    info.isAiff = true;
    const auto fileSize = bytes.size();
    juce::uint8 head[12];
    bytes.read (0, head, 12);
    const bool isAifc = isId (head + 8, "AIFC");
    const juce::int64 end = 8 + (juce::int64) be (head + 4, 4);
    if (end > fileSize)
        return "is cut short: it should have " + juce::String (end) + " bytes, the file has " + juce::String (fileSize);

    bool hasCommon = false, hasSound = false, isFloat = false;
    juce::int64 declaredFrames = 0, soundBytes = 0;
    juce::String compression = "NONE";

    // Walked as the framework's reader walks it: a chunk starts wherever the last one
    // ended short of the FORM chunk's end, even if its header reaches past that end.
    for (juce::int64 position = 12; position < end;)
    {
        juce::uint8 chunk[8];
        if (! bytes.read (position, chunk, 8))
            break; // the file ends inside a header, and so does the framework's walk
        const juce::int64 size = be (chunk + 4, 4);
        const auto body = position + 8;
        if (body + size > fileSize)
            return cutShort (chunkId (chunk), size);
        if (body + size > end)
            return "has a '" + chunkId (chunk) + "' chunk of " + juce::String (size) + " bytes that runs past the end of its FORM chunk";

        if (isId (chunk, "COMM"))
        {
            juce::uint8 comm[22];
            const bool hasCompression = isAifc && size >= 22; // else plain big-endian PCM, as in AIFF
            if (size < 18 || ! bytes.read (body, comm, hasCompression ? 22 : 18))
                return "has a 'COMM' chunk of " + juce::String (size) + " bytes, too short";
            hasCommon = true;
            info.channels = (int) be (comm, 2);
            declaredFrames = be (comm + 2, 4);
            info.bitsPerSample = (int) be (comm + 6, 2);
            info.sampleRate = extendedToDouble (comm + 8);
            if (hasCompression)
                compression = chunkId (comm + 18);
        }
        else if ((isId (chunk, "MARK") || isId (chunk, "COMT")) && ! entriesFit (bytes, body, size, isId (chunk, "COMT")))
        {
            return "has a '" + chunkId (chunk) + "' chunk whose entries run past its " + juce::String (size) + " bytes";
        }
        else if (isId (chunk, "SSND"))
        {
            juce::uint8 ssnd[8];
            if (size < 8 || ! bytes.read (body, ssnd, 8) || 8 + (juce::int64) be (ssnd, 4) > size)
                return "has a sound data chunk ('SSND') too short for its header";
            hasSound = true;
            soundBytes = size - 8 - be (ssnd, 4);
        }
        else
        {
            info.otherChunks.push_back (position);
        }
        position = body + size + (size & 1);
    }

    if (! hasCommon)
        return "has no 'COMM' chunk";
    if (! hasSound)
        return "has no audio data (no 'SSND' chunk)";

    const juce::StringArray pcm { "NONE", "twos", "sowt" }, float32 { "fl32", "FL32" };
    isFloat = float32.contains (compression);
    if (! pcm.contains (compression) && ! isFloat)
    {
        const std::pair<const char*, const char*> names[] = { { "fl64", "64-bit float samples" }, { "FL64", "64-bit float samples" },
                                                              { "alaw", "A-law" }, { "ALAW", "A-law" }, { "ulaw", "mu-law" },
                                                              { "ULAW", "mu-law" }, { "ima4", "IMA ADPCM" } };
        juce::String name = "the compression '" + compression + "'";
        for (const auto& [code, text] : names)
            if (compression == code)
                name = text;
        return notSupported (name);
    }
    if (const auto problem = checkEncoding (isFloat, info.bitsPerSample); problem.isNotEmpty())
        return problem;
    if (info.channels == 0)
        return "has no channels";

    const juce::int64 held = soundBytes / (info.channels * info.bitsPerSample / 8);
    if (declaredFrames > held)
        return "is cut short or its header is wrong: it declares " + juce::String (declaredFrames)
               + " sample frames, its sound data holds " + juce::String (held);
    info.frames = declaredFrames;
    return {};
}
} // namespace detail

// Checks a WAV or AIFF file's structure, encoding, sample rate and length; on a
// problem returns nothing and sets problem to a phrase that follows the file's name.
inline std::optional<Info> inspect (const juce::File& file, juce::String& problem)
{
    detail::Bytes bytes (file);
    if (! file.existsAsFile() || ! bytes.opened())
    {
        problem = "cannot be read";
        return std::nullopt;
    }
    if (bytes.size() == 0)
    {
        problem = "is empty";
        return std::nullopt;
    }

    juce::uint8 head[12];
    if (! bytes.read (0, head, 12))
    {
        problem = "is too short to be a WAV or AIFF file (" + juce::String (bytes.size()) + " bytes)";
        return std::nullopt;
    }

    Info info;
    if ((detail::isId (head, "RIFF") || detail::isId (head, "RF64")) && detail::isId (head + 8, "WAVE"))
        problem = detail::inspectWav (bytes, info);
    else if (detail::isId (head, "FORM") && (detail::isId (head + 8, "AIFF") || detail::isId (head + 8, "AIFC")))
        problem = detail::inspectAiff (bytes, info);
    else
        problem = "is not a WAV or AIFF file";

    if (problem.isEmpty() && (info.sampleRate < kLowestRate || info.sampleRate > kHighestRate))
        problem = "has a sample rate of " + detail::rateText (info.sampleRate) + " Hz; " + juce::String (kLowestRate)
                  + " to " + juce::String (kHighestRate) + " Hz are supported";
    if (problem.isEmpty() && info.frames == 0)
        problem = "holds no audio";
    if (problem.isNotEmpty())
        return std::nullopt;
    return info;
}

namespace detail
{
// The file as the framework's reader gets it: every chunk that carries no audio format or
// data is renamed "JUNK", a chunk readers skip. The render needs none of them, and the
// framework's parsers of their contents (XML, text, markers) trust them: a broken
// 'iXML' chunk makes its XML reader read past the end of its buffer.
class AudioChunksOnly : public juce::InputStream
{
public:
    AudioChunksOnly (const juce::File& file, const std::vector<juce::int64>& otherChunks)
        : source (file), hidden (otherChunks) {}

    bool openedOk() const { return source.openedOk(); }
    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64 position) override { return source.setPosition (position); }

    int read (void* destination, int bytes) override
    {
        const auto start = source.getPosition();
        const int got = source.read (destination, bytes);
        auto* out = static_cast<char*> (destination);
        // The renamed IDs that overlap [start, start + got), found by binary search.
        for (auto id = std::lower_bound (hidden.begin(), hidden.end(), start - 3); id != hidden.end() && *id < start + got; ++id)
            for (juce::int64 i = juce::jmax (*id, start); i < juce::jmin (*id + 4, start + got); ++i)
                out[i - start] = "JUNK"[i - *id];
        return got;
    }

private:
    juce::FileInputStream source;
    const std::vector<juce::int64>& hidden;
};
} // namespace detail

// Reads the first frames of a file that inspect passed; returns an empty buffer if the
// framework's reader sees the file differently from the check.
inline juce::AudioBuffer<float> read (const juce::File& file, const Info& info, int frames)
{
    std::unique_ptr<juce::AudioFormat> format;
    if (info.isAiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    auto stream = std::make_unique<detail::AudioChunksOnly> (file, info.otherChunks);
    if (! stream->openedOk())
        return {};
    std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
    if (reader == nullptr || (int) reader->numChannels != info.channels || (int) reader->bitsPerSample != info.bitsPerSample
        || reader->lengthInSamples < frames)
        return {};

    juce::AudioBuffer<float> audio (info.channels, frames);
    reader->read (&audio, 0, frames, 0, true, true);
    return audio;
}

// The format that an output file's extension names, or nothing.
inline std::unique_ptr<juce::AudioFormat> formatForExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (extension == ".aif" || extension == ".aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    return nullptr;
}
} // namespace AudioFiles
