// Choosing a decoder for a sound file, and the decoders of the sampled formats
// (libsndfile: WAV, AIFF, FLAC, Ogg Vorbis, MP3) and of tracker modules
// (libopenmpt: MOD, S3M, XM), both loaded on the first file that needs them
// (CodecLibraries.h). ASF/WMA and MIDI have files of their own.
#include "Decoder.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CodecLibraries.h"

namespace Quorin::Audio
{

namespace
{

// ---------------------------------------------------------------------------
// libsndfile

// libsndfile copies a path into a buffer of its own and refuses one of this
// length or more ("Supplied filename too long"). A shorter path goes by name,
// in which libsndfile also finds a hint of the format (an MP3 file without a
// header); a longer one, which deep folders give, by descriptor.
constexpr size_t SndfilePathLimit = 1024;

struct MemoryFile
{
    const uint8_t* data = nullptr;
    sf_count_t size = 0;
    sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user)
{
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    sf_count_t target = 0;
    switch (whence)
    {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = file.position + offset; break;
    case SEEK_END: target = file.size + offset; break;
    default: return -1;
    }
    if (target < 0 || target > file.size)
        return -1;
    file.position = target;
    return file.position;
}

sf_count_t MemoryRead(void* destination, sf_count_t count, void* user)
{
    MemoryFile& file = *static_cast<MemoryFile*>(user);
    if (count <= 0)
        return 0;
    sf_count_t available = file.size - file.position;
    sf_count_t n = count < available ? count : available;
    if (n > 0)
    {
        std::memcpy(destination, file.data + file.position, static_cast<size_t>(n));
        file.position += n;
    }
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->position;
}

class SndfileDecoder final : public Decoder
{
public:
    explicit SndfileDecoder(const SndfileFunctions& sf) : m_sf(sf) {}

    ~SndfileDecoder() override
    {
        if (m_file != nullptr)
            m_sf.sf_close(m_file);
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

    // Answers SF_ERR_NO_ERROR or libsndfile's error code.
    int Open(const char* path, const uint8_t* data, size_t size)
    {
        SF_INFO info{};
        if (data != nullptr)
        {
            m_memory.data = data;
            m_memory.size = static_cast<sf_count_t>(size);
            m_memory.position = 0;
            SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
            m_file = m_sf.sf_open_virtual(&io, SFM_READ, &info, &m_memory);
        }
        else if (std::strlen(path) < SndfilePathLimit)
        {
            m_file = m_sf.sf_open(path, SFM_READ, &info);
        }
        else
        {
            // Closed by the decoder: libsndfile is told to leave it open.
            m_descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
            if (m_descriptor < 0)
                return SF_ERR_SYSTEM;
            m_file = m_sf.sf_open_fd(m_descriptor, SFM_READ, &info, SF_FALSE);
        }
        if (m_file == nullptr)
        {
            int error = m_sf.sf_error(nullptr);
            return error != SF_ERR_NO_ERROR ? error : SF_ERR_UNRECOGNISED_FORMAT;
        }
        if (info.channels < 1 || info.samplerate < 1 || info.frames < 0)
            return SF_ERR_UNSUPPORTED_ENCODING;
        m_sampleRate = info.samplerate;
        m_channels = info.channels;
        m_frames = static_cast<uint64_t>(info.frames);
        return SF_ERR_NO_ERROR;
    }

    size_t Read(float* out, size_t frames) override
    {
        sf_count_t n = m_sf.sf_readf_float(m_file, out, static_cast<sf_count_t>(frames));
        return n > 0 ? static_cast<size_t>(n) : 0;
    }

    bool Seek(uint64_t frame) override
    {
        return m_sf.sf_seek(m_file, static_cast<sf_count_t>(frame), SEEK_SET) == static_cast<sf_count_t>(frame);
    }

private:
    const SndfileFunctions& m_sf;
    SNDFILE* m_file = nullptr;
    int m_descriptor = -1;
    MemoryFile m_memory;
};

// ---------------------------------------------------------------------------
// libopenmpt

class ModuleDecoder final : public Decoder
{
public:
    explicit ModuleDecoder(const OpenMptFunctions& mpt) : m_mpt(mpt) {}

    ~ModuleDecoder() override
    {
        if (m_module != nullptr)
            m_mpt.openmpt_module_destroy(m_module);
    }

    bool Open(const uint8_t* data, size_t size, int renderRate)
    {
        int error = 0;
        const char* message = nullptr;
        m_module = m_mpt.openmpt_module_create_from_memory2(data, size, m_mpt.openmpt_log_func_silent, nullptr,
                                                            m_mpt.openmpt_error_func_ignore, nullptr, &error,
                                                            &message, nullptr);
        if (message != nullptr)
            m_mpt.openmpt_free_string(message);
        if (m_module == nullptr)
            return false;
        // Stop at the song's end instead of fading out past it, so that the
        // rendered length is the reported one.
        m_mpt.openmpt_module_ctl_set_text(m_module, "play.at_end", "stop");
        m_sampleRate = renderRate;
        m_channels = 2;
        double seconds = m_mpt.openmpt_module_get_duration_seconds(m_module);
        m_frames = seconds > 0.0 ? static_cast<uint64_t>(std::llround(seconds * renderRate)) : 0;
        return true;
    }

    size_t Read(float* out, size_t frames) override
    {
        return m_mpt.openmpt_module_read_interleaved_float_stereo(m_module, m_sampleRate, frames, out);
    }

    bool Seek(uint64_t frame) override
    {
        m_mpt.openmpt_module_set_position_seconds(m_module, static_cast<double>(frame) / m_sampleRate);
        return true;
    }

private:
    const OpenMptFunctions& m_mpt;
    openmpt_module* m_module = nullptr;
};

Result FromSndfileError(int error)
{
    switch (error)
    {
    case SF_ERR_SYSTEM: return ErrFileRead;
    case SF_ERR_MALFORMED_FILE: return ErrFileBad;
    default: return ErrFileFormat;
    }
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, size_t limit)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    bytes.clear();
    uint8_t block[65536];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0)
    {
        bytes.insert(bytes.end(), block, block + n);
        if (bytes.size() >= limit)
        {
            bytes.resize(limit);
            break;
        }
    }
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

} // namespace

Result OpenDecoder(const char* path, const uint8_t* data, size_t size, int renderRate,
                   std::unique_ptr<Decoder>& decoder)
{
    decoder.reset();
    uint64_t fileSize = size;
    if (data == nullptr)
    {
        if (path == nullptr)
            return ErrInvalidParam;
        struct stat status{};
        if (::stat(path, &status) != 0)
            return (errno == ENOENT || errno == ENOTDIR) ? ErrFileNotFound : ErrFileRead;
        if (S_ISDIR(status.st_mode) || ::access(path, R_OK) != 0)
            return ErrFileRead;
        fileSize = static_cast<uint64_t>(status.st_size);
    }
    if (fileSize == 0)
        return ErrFileEof;

    // Without libsndfile every file is taken for one of another kind, so
    // that those still play.
    int sfError = SF_ERR_UNRECOGNISED_FORMAT;
    if (const SndfileFunctions* sf = Sndfile())
    {
        auto sampled = std::make_unique<SndfileDecoder>(*sf);
        sfError = sampled->Open(path, data, size);
        if (sfError == SF_ERR_NO_ERROR)
        {
            decoder = std::move(sampled);
            return ResultOk;
        }
        if (sfError == SF_ERR_SYSTEM)
            return ErrFileRead;
    }

    // Not a sampled format. Look at the head of the file before reading a
    // file from disk whole: enough of it to tell an ASF or MIDI file, whose
    // libraries are other ones than the tracker modules'.
    constexpr size_t KindHeadSize = 64;
    constexpr size_t WholeFileLimit = 256u * 1024u * 1024u;
    std::vector<uint8_t> bytes;
    const uint8_t* head = data;
    size_t headSize = size;
    if (data == nullptr)
    {
        if (!ReadWholeFile(path, bytes, KindHeadSize))
            return ErrFileRead;
        head = bytes.data();
        headSize = bytes.size();
    }

    if (LooksLikeAsf(head, headSize))
        return OpenAsfDecoder(path, data, size, decoder);

    const bool midi = LooksLikeMidi(head, headSize);
    const OpenMptFunctions* mpt = nullptr;
    if (!midi)
    {
        // A tracker module?
        mpt = OpenMpt();
        if (mpt == nullptr)
            return FromSndfileError(sfError);
        const size_t probeSize = std::max(mpt->openmpt_probe_file_header_get_recommended_size(), KindHeadSize);
        if (data == nullptr && headSize < probeSize && headSize < fileSize)
        {
            if (!ReadWholeFile(path, bytes, probeSize))
                return ErrFileRead;
            head = bytes.data();
            headSize = bytes.size();
        }
        int probe = mpt->openmpt_probe_file_header(OPENMPT_PROBE_FILE_HEADER_FLAGS_DEFAULT, head, headSize, fileSize,
                                                   mpt->openmpt_log_func_silent, nullptr,
                                                   mpt->openmpt_error_func_ignore, nullptr, nullptr, nullptr);
        if (probe == OPENMPT_PROBE_FILE_HEADER_RESULT_FAILURE)
            return FromSndfileError(sfError);
    }
    const uint8_t* wholeData = data;
    size_t wholeSize = size;
    if (data == nullptr)
    {
        if (fileSize > WholeFileLimit)
            return FromSndfileError(sfError);
        if (!ReadWholeFile(path, bytes, WholeFileLimit))
            return ErrFileRead;
        wholeData = bytes.data();
        wholeSize = bytes.size();
    }
    if (midi)
        return OpenMidiDecoder(wholeData, wholeSize, renderRate, decoder);

    auto module = std::make_unique<ModuleDecoder>(*mpt);
    if (module->Open(wholeData, wholeSize, renderRate))
    {
        decoder = std::move(module);
        return ResultOk;
    }
    return FromSndfileError(sfError);
}

} // namespace Quorin::Audio
