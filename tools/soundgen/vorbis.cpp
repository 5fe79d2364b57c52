#include "vorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace zelmora::soundgen {

namespace {

// The serial number of the one logical stream: any value, but always the same one.
constexpr int streamSerial = 0x5a454c4d;
constexpr float quality = 0.4f;  // about 128 kbit/s for stereo at 44.1 kHz
constexpr int framesPerWrite = 1024;

// The encoder's state, torn down in the order libvorbis asks for.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool ready = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (ready) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

bool writePages(std::FILE* file, ogg_stream_state& stream, bool flush) {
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
bool drain(Encoder& e, std::FILE* file) {
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&e.dsp, &packet)) {
            ogg_stream_packetin(&e.stream, &packet);
            if (!writePages(file, e.stream, false)) return false;
        }
    }
    return true;
}

}  // namespace

bool writeOggVorbis(const std::string& path, const Stereo& music, int rate, const std::string& title) {
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, 2, rate, quality) != 0) {
        std::fprintf(stderr, "soundgen: the Vorbis encoder refused %d Hz stereo\n", rate);
        return false;
    }
    vorbis_comment_add_tag(&e.comment, "TITLE", title.c_str());
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, streamSerial);
    e.ready = true;

    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
        return false;
    }
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    // The headers stand on pages of their own, before any audio, as players expect.
    bool ok = writePages(file.get(), e.stream, true);

    for (size_t at = 0; ok && at < music.frames(); at += framesPerWrite) {
        const int n = static_cast<int>(std::min<size_t>(framesPerWrite, music.frames() - at));
        float** buffer = vorbis_analysis_buffer(&e.dsp, n);
        std::copy_n(music.left.data() + at, n, buffer[0]);
        std::copy_n(music.right.data() + at, n, buffer[1]);
        vorbis_analysis_wrote(&e.dsp, n);
        ok = drain(e, file.get());
    }
    vorbis_analysis_wrote(&e.dsp, 0);  // the end of the stream
    ok = ok && drain(e, file.get()) && writePages(file.get(), e.stream, true);
    if (!ok) std::fprintf(stderr, "soundgen: short write to %s\n", path.c_str());
    return std::fclose(file.release()) == 0 && ok;
}

}  // namespace zelmora::soundgen
