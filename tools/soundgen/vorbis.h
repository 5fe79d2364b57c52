// Ogg Vorbis encoding of a stereo piece, fed as it is made, with a fixed stream serial number
// so that the same samples give the same file on every build.
#pragma once

#include <memory>
#include <string>

namespace zelmora::soundgen {

class OggVorbisWriter {
public:
    OggVorbisWriter();
    ~OggVorbisWriter();
    OggVorbisWriter(const OggVorbisWriter&) = delete;
    OggVorbisWriter& operator=(const OggVorbisWriter&) = delete;

    // Creates the file and writes the stream's headers.
    bool open(const std::string& path, int rate, const std::string& title);
    bool write(const float* left, const float* right, int frames);
    // Ends the stream and closes the file; true when everything was written.
    bool close();

private:
    struct Encoder;
    std::unique_ptr<Encoder> e_;
};

}  // namespace zelmora::soundgen
