#include "vorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace zelmora::soundgen {

namespace {

// The serial number of the one logical stream: any value, but always the same one.
constexpr int streamSerial = 0x5a454c4d;
constexpr float quality = 0.4f;  // about 128 kbit/s for stereo at 44.1 kHz

}  // namespace

// The encoder's state, torn down in the order libvorbis asks for.
struct OggVorbisWriter::Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool ready = false;
    std::FILE* file = nullptr;
    std::string path;
    bool ok = true;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (file) std::fclose(file);
        if (ready) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    bool writePages(bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            if (std::fwrite(page.header, 1, page.header_len, file) != static_cast<size_t>(page.header_len) ||
                std::fwrite(page.body, 1, page.body_len, file) != static_cast<size_t>(page.body_len)) {
                return false;
            }
        }
        return true;
    }

    // Hands every block the encoder has ready to the stream, writing pages as they fill.
    bool drain() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                if (!writePages(false)) return false;
            }
        }
        return true;
    }
};

OggVorbisWriter::OggVorbisWriter() : e_(std::make_unique<Encoder>()) {}

OggVorbisWriter::~OggVorbisWriter() = default;

bool OggVorbisWriter::open(const std::string& path, int rate, const std::string& title) {
    Encoder& e = *e_;
    e.path = path;
    if (vorbis_encode_init_vbr(&e.info, 2, rate, quality) != 0) {
        std::fprintf(stderr, "soundgen: the Vorbis encoder refused %d Hz stereo\n", rate);
        return e.ok = false;
    }
    vorbis_comment_add_tag(&e.comment, "TITLE", title.c_str());
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, streamSerial);
    e.ready = true;

    e.file = std::fopen(path.c_str(), "wb");
    if (!e.file) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return e.ok = false;
    }
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    // The headers stand on pages of their own, before any audio, as players expect.
    return e.ok = e.writePages(true);
}

bool OggVorbisWriter::write(const float* left, const float* right, int frames) {
    Encoder& e = *e_;
    if (!e.ok || !e.file) return false;
    float** buffer = vorbis_analysis_buffer(&e.dsp, frames);
    std::copy_n(left, frames, buffer[0]);
    std::copy_n(right, frames, buffer[1]);
    vorbis_analysis_wrote(&e.dsp, frames);
    return e.ok = e.drain();
}

bool OggVorbisWriter::close() {
    Encoder& e = *e_;
    if (!e.file) return false;
    vorbis_analysis_wrote(&e.dsp, 0);  // the end of the stream
    e.ok = e.ok && e.drain() && e.writePages(true);
    const bool closed = std::fclose(e.file) == 0;
    e.file = nullptr;
    if (!e.ok || !closed) std::fprintf(stderr, "soundgen: short write to %s\n", e.path.c_str());
    return e.ok && closed;
}

}  // namespace zelmora::soundgen
