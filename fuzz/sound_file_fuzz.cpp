// Sound files through the WAV, AIFF and Ogg Vorbis decoders: the first byte
// picks the decoder, the rest is the file.
#include <cstddef>
#include <cstdint>

#include "sound_file_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static soundfuzz::Sandbox sandbox;
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"in.wav", "in.aif", "in.ogg"};
    sandbox.Decode(kNames[data[0] % 3], data + 1, size - 1);
    return 0;
}
