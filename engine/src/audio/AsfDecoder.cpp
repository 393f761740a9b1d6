// Windows Media Audio in ASF files, through FFmpeg, loaded on the first such
// file (CodecLibraries.h). Only the ASF demuxer is used, so FFmpeg never
// guesses at other kinds of files.
#include "Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

#include "CodecLibraries.h"

namespace Quorin::Audio
{

namespace
{

// Read cursor that FFmpeg's custom I/O walks over the caller's bytes. The bytes are not copied and
// are read on every Read, so they have to outlive the decoder; position stays within 0..size.
struct MemorySource
{
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};

// Copies at most size bytes from the cursor. With nothing left it returns AVERROR_EOF rather than
// 0. Example: size 100, position 90, 64 asked gives 10 bytes and position 100; the next call gives
// AVERROR_EOF.
int ReadMemory(void* user, uint8_t* buffer, int size)
{
    auto& source = *static_cast<MemorySource*>(user);
    int64_t n = std::min<int64_t>(size, source.size - source.position);
    if (n <= 0)
        return AVERROR_EOF;
    std::memcpy(buffer, source.data + source.position, static_cast<size_t>(n));
    source.position += n;
    return static_cast<int>(n);
}

// AVSEEK_SIZE asks only for the total length and leaves the cursor alone. The AVSEEK_FORCE bit is
// masked off, and any other whence fails with -1. Example: SEEK_END with offset -10 on 100 bytes
// moves to 90.
int64_t SeekMemory(void* user, int64_t offset, int whence)
{
    auto& source = *static_cast<MemorySource*>(user);
    if ((whence & AVSEEK_SIZE) != 0)
        return source.size;
    int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE)
    {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = source.position + offset; break;
    case SEEK_END: target = source.size + offset; break;
    default: return -1;
    }
    // A target outside 0..size is refused and the cursor stays where it was.
    if (target < 0 || target > source.size)
        return -1;
    source.position = target;
    return target;
}

// Decoder for the single best audio stream of an ASF input. Open has to succeed before Read or
// Seek. Read hands out interleaved float frames from m_pending and calls DecodeFrame to refill it.
// DecodeFrame runs FFmpeg's send and receive loop, and TakeFrame converts each frame and drops the
// frames before a seek target.
class AsfDecoder final : public Decoder
{
public:
    // Only a reference is kept, so the function table has to outlive the decoder.
    explicit AsfDecoder(const FFmpegFunctions& ff) : m_ff(ff) {}

    ~AsfDecoder() override
    {
        m_ff.av_frame_free(&m_frame);
        m_ff.av_packet_free(&m_packet);
        m_ff.swr_free(&m_resampler);
        m_ff.avcodec_free_context(&m_codec);
        // The format context is closed before the I/O context is freed, since its pb points at
        // m_io. The buffer is freed through m_io->buffer, the context's current one, not the
        // pointer that was handed in.
        m_ff.avformat_close_input(&m_format);
        if (m_io != nullptr)
        {
            m_ff.av_freep(&m_io->buffer);
            m_ff.avio_context_free(&m_io);
        }
    }

    // Reads the file at path when data is null, and otherwise the size bytes at data. After a
    // failure, whatever was built stays in the members for the destructor to free.
    Result Open(const char* path, const uint8_t* data, size_t size)
    {
        const AVInputFormat* asf = m_ff.av_find_input_format("asf");
        if (asf == nullptr)
            return ErrFileFormat;
        // Allocated before opening, so that the memory reader can be attached as pb.
        m_format = m_ff.avformat_alloc_context();
        if (m_format == nullptr)
            return ErrOutOfMemory;
        if (data != nullptr)
        {
            m_memory.data = data;
            m_memory.size = static_cast<int64_t>(size);
            // The 64 KiB buffer is read-only: the write flag is 0 and no write callback is given.
            constexpr int IoBufferSize = 65536;
            auto* ioBuffer = static_cast<uint8_t*>(m_ff.av_malloc(IoBufferSize));
            m_io = ioBuffer != nullptr
                       ? m_ff.avio_alloc_context(ioBuffer, IoBufferSize, 0, &m_memory, &ReadMemory, nullptr, &SeekMemory)
                       : nullptr;
            if (m_io == nullptr)
            {
                // No context took ownership of the buffer, so it is freed here.
                m_ff.av_free(ioBuffer);
                return ErrOutOfMemory;
            }
            m_format->pb = m_io;
            // With this flag, closing the input leaves m_io for the destructor to free.
            m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        }
        // A path is a file's, always: FFmpeg reads the word before a colon
        // as a protocol's name ("Intro: Live.wma", "file:long.wma" relative
        // to the working folder), which the "file:" protocol leaves as it is.
        const std::string location = data != nullptr ? std::string() : "file:" + std::string(path);
        // On failure avformat_open_input frees the context itself.
        if (m_ff.avformat_open_input(&m_format, location.c_str(), asf, nullptr) < 0)
            return ErrFileBad;
        // Reads ahead in the stream so the codec parameters are filled in.
        if (m_ff.avformat_find_stream_info(m_format, nullptr) < 0)
            return ErrFileBad;
        const AVCodec* codec = nullptr;
        // Picks the audio stream and its decoder together. A negative index or no codec means the
        // file holds nothing playable.
        m_streamIndex = m_ff.av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_streamIndex < 0 || codec == nullptr)
            return ErrFileFormat;
        m_stream = m_format->streams[m_streamIndex];

        m_codec = m_ff.avcodec_alloc_context3(codec);
        if (m_codec == nullptr || m_ff.avcodec_parameters_to_context(m_codec, m_stream->codecpar) < 0 ||
            m_ff.avcodec_open2(m_codec, codec, nullptr) < 0)
            return ErrFileFormat;
        // Timestamps and Read scale by the rate and the channel count, so a stream without them is
        // refused.
        if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0)
            return ErrFileFormat;
        // Only the sample format changes, to interleaved float; the rate and layout stay the same.
        if (m_ff.swr_alloc_set_opts2(&m_resampler, &m_codec->ch_layout, AV_SAMPLE_FMT_FLT, m_codec->sample_rate,
                                &m_codec->ch_layout, m_codec->sample_fmt, m_codec->sample_rate, 0, nullptr) < 0 ||
            m_ff.swr_init(m_resampler) < 0)
            return ErrFileFormat;
        m_frame = m_ff.av_frame_alloc();
        m_packet = m_ff.av_packet_alloc();
        if (m_frame == nullptr || m_packet == nullptr)
            return ErrOutOfMemory;

        m_sampleRate = m_codec->sample_rate;
        m_channels = m_codec->ch_layout.nb_channels;
        // Timestamps are measured from this start, so position 0 is the first sample.
        m_startTime = m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : 0;
        double seconds = 0.0;
        // Example: a duration of 5000 in a 1/1000 time base is 5.0 s, which gives 220500 frames at
        // 44100 Hz. When neither duration is known, m_frames stays 0.
        if (m_stream->duration != AV_NOPTS_VALUE)
            seconds = static_cast<double>(m_stream->duration) * av_q2d(m_stream->time_base);
        else if (m_format->duration != AV_NOPTS_VALUE)
            seconds = static_cast<double>(m_format->duration) / AV_TIME_BASE;
        m_frames = seconds > 0.0 ? static_cast<uint64_t>(std::llround(seconds * m_sampleRate)) : 0;
        return ResultOk;
    }

    // out must hold frames × channels floats. The count returned is smaller than frames only at
    // the end of the stream or after a decoding error.
    size_t Read(float* out, size_t frames) override
    {
        const size_t channels = static_cast<size_t>(m_channels);
        size_t done = 0;
        while (done < frames)
        {
            if (m_pendingUsed < m_pendingFrames)
            {
                size_t n = std::min(frames - done, m_pendingFrames - m_pendingUsed);
                std::memcpy(out + done * channels, m_pending.data() + m_pendingUsed * channels,
                            n * channels * sizeof(float));
                m_pendingUsed += n;
                done += n;
                continue;
            }
            if (!DecodeFrame())
                break;
        }
        return done;
    }

    // Example: frame 44100 at 44100 Hz in a 1/1000 time base with start 0 gives target 1000. With
    // AVSEEK_FLAG_BACKWARD the demuxer lands at or before the target, and the trimming in
    // TakeFrame moves forward from there.
    bool Seek(uint64_t frame) override
    {
        const int64_t target = m_startTime + m_ff.av_rescale_q(static_cast<int64_t>(frame),
                                                          AVRational{1, m_sampleRate}, m_stream->time_base);
        if (m_ff.av_seek_frame(m_format, m_streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
        {
            // Only a seek to the start has a fallback: a byte seek to offset 0.
            if (frame != 0 || m_ff.av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BYTE) < 0)
                return false;
        }
        // Flushing drops the frames the decoder still holds from the old place. Clearing the two
        // flags lets the stream drain once more.
        m_ff.avcodec_flush_buffers(m_codec);
        m_draining = false;
        m_finished = false;
        m_pendingFrames = 0;
        m_pendingUsed = 0;
        // After a seek away from 0, the next frame's position is unknown (UINT64_MAX) until a
        // timestamp arrives.
        m_nextFrame = frame == 0 ? 0 : UINT64_MAX;
        // Frames before the target are decoded and dropped, so the seek is
        // exact whatever packet the demuxer lands on.
        m_discardBefore = frame;
        return true;
    }

private:
    // Decodes the next frame into m_pending; false at the end.
    bool DecodeFrame()
    {
        // A 0 result gives a frame. EAGAIN means more packets are needed. Any other result,
        // AVERROR_EOF after draining among them, ends the stream until the next Seek.
        while (!m_finished)
        {
            int result = m_ff.avcodec_receive_frame(m_codec, m_frame);
            if (result == 0)
            {
                bool usable = TakeFrame();
                m_ff.av_frame_unref(m_frame);
                if (usable)
                    return true;
                continue;
            }
            if (result != AVERROR(EAGAIN))
            {
                m_finished = true;
                break;
            }
            // EAGAIN while draining means no further frame can come.
            if (m_draining)
            {
                m_finished = true;
                break;
            }
            result = m_ff.av_read_frame(m_format, m_packet);
            if (result < 0)
            {
                // A null packet puts the decoder into draining, so it gives up the frames it still
                // holds.
                m_ff.avcodec_send_packet(m_codec, nullptr);
                m_draining = true;
                continue;
            }
            // Packets of other streams are dropped. The result of sending a packet is not checked.
            if (m_packet->stream_index == m_streamIndex)
                m_ff.avcodec_send_packet(m_codec, m_packet);
            m_ff.av_packet_unref(m_packet);
        }
        return false;
    }

    // Converts the decoded frame; false when all of it lies before a seek
    // target.
    bool TakeFrame()
    {
        const size_t channels = static_cast<size_t>(m_channels);
        const int count = m_frame->nb_samples;
        if (count <= 0)
            return false;
        // One output plane holds all channels interleaved. The rate is unchanged, so the output
        // has room for exactly count frames.
        m_pending.resize(static_cast<size_t>(count) * channels);
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(m_pending.data())};
        int converted = m_ff.swr_convert(m_resampler, outPlanes, count,
                                    const_cast<const uint8_t**>(m_frame->extended_data), count);
        if (converted <= 0)
            return false;

        // The frame's first sample position comes from its timestamp, rescaled to sample frames
        // from m_startTime, with negative values clamped to 0. Without a timestamp it continues
        // from the last frame, or starts at 0 when that is unknown.
        uint64_t first = m_nextFrame;
        const int64_t stamp = m_frame->best_effort_timestamp;
        if (stamp != AV_NOPTS_VALUE)
        {
            int64_t at = m_ff.av_rescale_q(stamp - m_startTime, m_stream->time_base, AVRational{1, m_sampleRate});
            first = at > 0 ? static_cast<uint64_t>(at) : 0;
        }
        else if (first == UINT64_MAX)
        {
            first = 0;
        }
        m_nextFrame = first + static_cast<uint64_t>(converted);
        m_pendingFrames = static_cast<size_t>(converted);
        m_pendingUsed = 0;
        // Example: target 1000 and a frame of 256 starting at 900 skips 100 frames, so 156 are
        // served. A frame lying wholly before the target gives false, and DecodeFrame decodes on.
        if (m_discardBefore > first)
        {
            uint64_t skip = std::min<uint64_t>(m_discardBefore - first, m_pendingFrames);
            m_pendingUsed = static_cast<size_t>(skip);
            if (m_pendingUsed == m_pendingFrames)
                return false;
        }
        // Once a frame reaches the target, later frames are no longer trimmed.
        m_discardBefore = 0;
        return true;
    }

    const FFmpegFunctions& m_ff;
    MemorySource m_memory;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    int m_streamIndex = -1;
    AVCodecContext* m_codec = nullptr;
    SwrContext* m_resampler = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int64_t m_startTime = 0;

    // Interleaved float frames. Those from m_pendingUsed up to m_pendingFrames are still unread.
    std::vector<float> m_pending;
    size_t m_pendingFrames = 0;
    size_t m_pendingUsed = 0;
    uint64_t m_nextFrame = 0;
    uint64_t m_discardBefore = 0;
    bool m_draining = false;
    bool m_finished = false;
};

} // namespace

// True only when there are at least 16 bytes and they equal the table. The size test comes first,
// so a short head is never read past its end.
bool LooksLikeAsf(const uint8_t* head, size_t size)
{
    static const uint8_t HeaderObject[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    return size >= sizeof HeaderObject && std::memcmp(head, HeaderObject, sizeof HeaderObject) == 0;
}

// decoder is set only on success. On failure the half-opened AsfDecoder is destroyed here. Each
// call also quiets FFmpeg's log for the whole process.
Result OpenAsfDecoder(const char* path, const uint8_t* data, size_t size, std::unique_ptr<Decoder>& decoder)
{
    const FFmpegFunctions* ff = FFmpeg();
    if (ff == nullptr)
        return ErrFileFormat; // as any file that nothing here can play
    ff->av_log_set_level(AV_LOG_QUIET);
    auto asf = std::make_unique<AsfDecoder>(*ff);
    Result result = asf->Open(path, data, size);
    if (result == ResultOk)
        decoder = std::move(asf);
    return result;
}

} // namespace Quorin::Audio
