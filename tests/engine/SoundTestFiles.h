// Small sound files made by the sound tests themselves: sampled formats
// through libsndfile, tracker modules written byte by byte.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sndfile.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "foundation/Log.h"

namespace soundtest
{

// A fresh folder for one test, removed with the object.
class TempDir
{
public:
    TempDir()
    {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("zephra-sound-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Writes frames of a sine wave (amplitude, frequency) in every channel.
inline void WriteSine(const std::string& path, int format, int rate, int channels, int64_t frames,
                      double amplitude = 0.5, double frequency = 440.0)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    std::vector<float> block(4096 * static_cast<size_t>(channels));
    const double pi = std::acos(-1.0);
    int64_t written = 0;
    while (written < frames)
    {
        int64_t n = std::min<int64_t>(4096, frames - written);
        for (int64_t f = 0; f < n; ++f)
        {
            float v = static_cast<float>(amplitude * std::sin(2.0 * pi * frequency * static_cast<double>(written + f) / rate));
            for (int c = 0; c < channels; ++c)
                block[static_cast<size_t>(f * channels + c)] = v;
        }
        sf_writef_float(file, block.data(), n);
        written += n;
    }
    sf_close(file);
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ByteWriter
{
public:
    void U8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16LE(unsigned v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
    void U16BE(unsigned v) { U8((v >> 8) & 0xFF); U8(v & 0xFF); }
    void U32LE(uint32_t v) { U16LE(v & 0xFFFF); U16LE(v >> 16); }
    void U32BE(uint32_t v) { U16BE(v >> 16); U16BE(v & 0xFFFF); }
    void Text(const std::string& text, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            U8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void PadTo(size_t size) { if (bytes.size() < size) Zeros(size - bytes.size()); }
    void Put16LE(size_t at, unsigned v)
    {
        bytes[at] = static_cast<uint8_t>(v & 0xFF);
        bytes[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    std::vector<uint8_t> bytes;
};

// Square wave of signed 8-bit samples.
inline std::vector<int8_t> SquareSample(size_t length)
{
    std::vector<int8_t> data(length);
    for (size_t i = 0; i < length; ++i)
        data[i] = (i / 16) % 2 == 0 ? 64 : -64;
    return data;
}

// A WAV file of 16-bit samples, a square wave in every channel, written byte
// by byte: for the tests that must not map libsndfile themselves.
inline std::vector<uint8_t> MakeWav(unsigned rate, unsigned channels, uint32_t frames)
{
    const std::vector<int8_t> wave = SquareSample(frames);
    const uint32_t dataSize = frames * channels * 2;
    ByteWriter w;
    w.Text("RIFF", 4);
    w.U32LE(36 + dataSize);
    w.Text("WAVE", 4);
    w.Text("fmt ", 4);
    w.U32LE(16);
    w.U16LE(1); // integer samples
    w.U16LE(channels);
    w.U32LE(rate);
    w.U32LE(rate * channels * 2);
    w.U16LE(channels * 2);
    w.U16LE(16);
    w.Text("data", 4);
    w.U32LE(dataSize);
    for (int8_t v : wave)
    {
        for (unsigned c = 0; c < channels; ++c)
            w.U16LE(static_cast<uint16_t>(v * 256));
    }
    return w.bytes;
}

// The three modules below play one note of a square-wave sample at row 0 and
// break out of their only pattern at row 3: four rows at speed 6 and tempo
// 125, so 480 ms.
constexpr unsigned ModuleLengthMs = 480;

// ProTracker module, four channels ("M.K.").
inline std::vector<uint8_t> MakeMod()
{
    const std::vector<int8_t> sample = SquareSample(2000);
    ByteWriter w;
    w.Text("zephra test", 20);
    for (int s = 0; s < 31; ++s)
    {
        w.Text(s == 0 ? "square" : "", 22);
        w.U16BE(s == 0 ? static_cast<unsigned>(sample.size() / 2) : 0); // length in words
        w.U8(0);                                                         // finetune
        w.U8(s == 0 ? 64 : 0);                                           // volume
        w.U16BE(0);                                                      // repeat start
        w.U16BE(1);                                                      // repeat length: none
    }
    w.U8(1);   // song length
    w.U8(127); // restart
    w.Zeros(128);
    w.Text("M.K.", 4);
    for (int row = 0; row < 64; ++row)
    {
        for (int channel = 0; channel < 4; ++channel)
        {
            if (row == 0 && channel == 0)
            {
                const unsigned period = 428; // C-2
                w.U8((1 & 0xF0) | (period >> 8));
                w.U8(period & 0xFF);
                w.U8((1 & 0x0F) << 4);
                w.U8(0);
            }
            else if (row == 3 && channel == 1)
            {
                w.U8(0);
                w.U8(0);
                w.U8(0x0D); // pattern break
                w.U8(0);
            }
            else
            {
                w.Zeros(4);
            }
        }
    }
    for (int8_t v : sample)
        w.U8(static_cast<uint8_t>(v));
    return w.bytes;
}

// Scream Tracker 3 module, two channels.
inline std::vector<uint8_t> MakeS3m()
{
    const std::vector<int8_t> sample = SquareSample(2000);
    ByteWriter w;
    w.Text("zephra test", 28);
    w.U8(0x1A);
    w.U8(16); // type
    w.Zeros(2);
    w.U16LE(2);      // orders
    w.U16LE(1);      // instruments
    w.U16LE(1);      // patterns
    w.U16LE(0);      // flags
    w.U16LE(0x1320); // made with
    w.U16LE(2);      // unsigned samples
    w.Text("SCRM", 4);
    w.U8(64);   // global volume
    w.U8(6);    // speed
    w.U8(125);  // tempo
    w.U8(0xB0); // stereo, master volume 48
    w.U8(0);    // ultra click
    w.U8(0);    // no default panning
    w.Zeros(8);
    w.U16LE(0); // special
    w.U8(0);    // channel 1: left 1
    w.U8(8);    // channel 2: right 1
    for (int c = 2; c < 32; ++c)
        w.U8(255);
    w.U8(0);   // order 0: pattern 0
    w.U8(255); // end of song
    const size_t instrumentPointer = w.bytes.size();
    w.U16LE(0);
    const size_t patternPointer = w.bytes.size();
    w.U16LE(0);

    // Instrument.
    w.PadTo((w.bytes.size() + 15) / 16 * 16);
    const size_t instrument = w.bytes.size();
    w.Put16LE(instrumentPointer, static_cast<unsigned>(instrument / 16));
    w.U8(1); // sampled instrument
    w.Text("", 12);
    const size_t memseg = w.bytes.size();
    w.Zeros(3);
    w.U32LE(static_cast<uint32_t>(sample.size()));
    w.U32LE(0);
    w.U32LE(0);
    w.U8(64); // volume
    w.U8(0);
    w.U8(0); // not packed
    w.U8(0); // no loop, mono, 8-bit
    w.U32LE(8363);
    w.Zeros(12);
    w.Text("square", 28);
    w.Text("SCRS", 4);

    // Pattern.
    w.PadTo((w.bytes.size() + 15) / 16 * 16);
    const size_t pattern = w.bytes.size();
    w.Put16LE(patternPointer, static_cast<unsigned>(pattern / 16));
    w.U16LE(0); // packed length, filled in below
    for (int row = 0; row < 64; ++row)
    {
        if (row == 0)
        {
            w.U8(0x20 | 0); // note and instrument, channel 0
            w.U8(0x40);     // C-4
            w.U8(1);
        }
        else if (row == 3)
        {
            w.U8(0x80 | 0); // command, channel 0
            w.U8(3);        // C: pattern break
            w.U8(0);
        }
        w.U8(0); // end of row
    }
    w.Put16LE(pattern, static_cast<unsigned>(w.bytes.size() - pattern));

    // Sample data (unsigned).
    w.PadTo((w.bytes.size() + 15) / 16 * 16);
    const size_t data = w.bytes.size();
    const size_t paragraph = data / 16;
    w.bytes[memseg] = static_cast<uint8_t>((paragraph >> 16) & 0xFF);
    w.Put16LE(memseg + 1, static_cast<unsigned>(paragraph & 0xFFFF));
    for (int8_t v : sample)
        w.U8(static_cast<uint8_t>(v + 128));
    return w.bytes;
}

// FastTracker 2 module, two channels.
inline std::vector<uint8_t> MakeXm()
{
    const std::vector<int8_t> sample = SquareSample(2000);
    ByteWriter w;
    w.Text("Extended Module: ", 17);
    w.Text("zephra test", 20);
    w.U8(0x1A);
    w.Text("zephra", 20);
    w.U16LE(0x0104);
    w.U32LE(276); // header size
    w.U16LE(1);   // song length
    w.U16LE(0);   // restart
    w.U16LE(2);   // channels
    w.U16LE(1);   // patterns
    w.U16LE(1);   // instruments
    w.U16LE(1);   // linear frequencies
    w.U16LE(6);   // speed
    w.U16LE(125); // tempo
    w.Zeros(256); // order table: pattern 0

    // Pattern.
    ByteWriter rows;
    for (int row = 0; row < 64; ++row)
    {
        if (row == 0)
        {
            rows.U8(0x83); // note and instrument
            rows.U8(49);   // C-4
            rows.U8(1);
        }
        else if (row == 3)
        {
            rows.U8(0x98); // effect and parameter
            rows.U8(0x0D); // pattern break
            rows.U8(0);
        }
        else
        {
            rows.U8(0x80);
        }
        rows.U8(0x80); // second channel empty
    }
    w.U32LE(9);
    w.U8(0);
    w.U16LE(64);
    w.U16LE(static_cast<unsigned>(rows.bytes.size()));
    w.bytes.insert(w.bytes.end(), rows.bytes.begin(), rows.bytes.end());

    // Instrument with one sample.
    w.U32LE(263);
    w.Text("square", 22);
    w.U8(0);
    w.U16LE(1);
    w.U32LE(40);  // sample header size
    w.Zeros(96);  // every note plays sample 0
    w.Zeros(48);  // volume envelope
    w.Zeros(48);  // panning envelope
    w.Zeros(14);  // envelope counts, points, flags, vibrato
    w.U16LE(0);   // fade-out
    w.Zeros(22);
    w.U32LE(static_cast<uint32_t>(sample.size()));
    w.U32LE(0);
    w.U32LE(0);
    w.U8(64);  // volume
    w.U8(0);   // finetune
    w.U8(0);   // no loop, 8-bit
    w.U8(128); // panning
    w.U8(0);   // relative note
    w.U8(0);
    w.Text("square", 22);
    int8_t previous = 0;
    for (int8_t v : sample)
    {
        w.U8(static_cast<uint8_t>(static_cast<int8_t>(v - previous)));
        previous = v;
    }
    return w.bytes;
}

// A valid one-note Standard MIDI file: one quarter note at the default
// tempo of 120 beats per minute, so 500 ms.
constexpr unsigned MidiLengthMs = 500;

inline std::vector<uint8_t> MakeMidi()
{
    ByteWriter w;
    w.Text("MThd", 4);
    w.U32BE(6);
    w.U16BE(0);
    w.U16BE(1);
    w.U16BE(96);
    const std::vector<uint8_t> track = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    w.Text("MTrk", 4);
    w.U32BE(static_cast<uint32_t>(track.size()));
    w.bytes.insert(w.bytes.end(), track.begin(), track.end());
    return w.bytes;
}

// Windows Media Audio (version 2) in an ASF file, through FFmpeg's encoder.
inline void WriteWma(const std::string& path, int rate, int channels, int64_t frames, double frequency = 440.0)
{
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "asf", path.c_str()) < 0)
        throw std::runtime_error("no ASF muxer");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    AVStream* stream = avformat_new_stream(output, nullptr);
    AVCodecContext* encoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    if (encoder == nullptr || stream == nullptr)
        throw std::runtime_error("no WMA encoder");
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = rate;
    av_channel_layout_default(&encoder->ch_layout, channels);
    encoder->bit_rate = 128000;
    encoder->time_base = AVRational{1, rate};
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder, codec, nullptr) < 0)
        throw std::runtime_error("WMA encoder did not open");
    avcodec_parameters_from_context(stream->codecpar, encoder);
    stream->time_base = encoder->time_base;
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(output, nullptr) < 0)
        throw std::runtime_error("cannot write " + path);

    AVFrame* frame = av_frame_alloc();
    frame->nb_samples = encoder->frame_size;
    frame->format = encoder->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) == 0)
        {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(output, packet);
        }
    };
    const double pi = std::acos(-1.0);
    for (int64_t done = 0; done < frames; done += encoder->frame_size)
    {
        av_frame_make_writable(frame);
        for (int c = 0; c < channels; ++c)
        {
            auto* plane = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < encoder->frame_size; ++i)
            {
                int64_t n = done + i;
                plane[i] = n < frames ? static_cast<float>(0.5 * std::sin(2.0 * pi * frequency * static_cast<double>(n) / rate)) : 0.0f;
            }
        }
        frame->pts = done;
        avcodec_send_frame(encoder, frame);
        drain();
    }
    avcodec_send_frame(encoder, nullptr);
    drain();
    av_write_trailer(output);
    avio_closep(&output->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avformat_free_context(output);
}

// The start of an ASF (WMA) file: its header object's identifier and size.
inline std::vector<uint8_t> MakeAsfHead()
{
    ByteWriter w;
    const uint8_t guid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    for (uint8_t b : guid)
        w.U8(b);
    w.U32LE(30);
    w.U32LE(0);
    w.U32LE(0);
    w.U8(1);
    w.U8(2);
    w.Zeros(512);
    return w.bytes;
}

// Log lines written through LogCallback during a test.
inline std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureLog(const char* format, ...)
{
    char buffer[8192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    LoggedLines().push_back(buffer);
}

inline bool Logged(const std::string& line)
{
    for (const std::string& l : LoggedLines())
    {
        if (l == line)
            return true;
    }
    return false;
}

} // namespace soundtest
