// What the sound-file fuzz targets share: the input written to a file of a
// temporary directory mounted into a repository, and the decoders started
// without any audio device.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/qio/qio.h"
#include "core/runtime/log.h"
#include "media/sound/audio_driver.h"
#include "media/sound/sound_decoder.h"

namespace soundfuzz {

struct Sandbox {
    std::string dirPath;
    qio_Repository* repo = nullptr;
    qio_DirHandle* dir = nullptr;

    Sandbox()
    {
        static FILE* devnull = std::fopen("/dev/null", "w");
        SetLogStream(devnull);
        char tmpl[] = "/tmp/sound_fuzz_XXXXXX";
        if (mkdtemp(tmpl))
            dirPath = tmpl;
        qio_init();
        repo = qio_createRepository(0);
        qio_mountDir(repo, "/", qio_FSTYPE_STDIO, nullptr, nullptr, dirPath.c_str(), nullptr, qio_MOUNT_TOP, nullptr);
        dir = qio_openDir(repo, "/", 0);
        SoundDecoderFormats formats{0, 0, audio_FORMAT_MONO8, audio_FORMAT_STEREO8, audio_FORMAT_MONO16,
                                    audio_FORMAT_STEREO16};
        SoundDecoder_Init(audio_QUALITY_LOW, &formats);
    }

    // Writes the input as `name` and decodes it (a bounded number of
    // buffers), whole or in pieces.
    void Decode(const char* name, const uint8_t* data, size_t size)
    {
        const std::string path = dirPath + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
        SoundDecoder* d = SoundDecoder_Load(dir, name, 4096, 0, 0);
        if (!d)
            return;
        for (int i = 0; i < 256 && d->state == SOUNDDECODER_OK; ++i) {
            if (SoundDecoder_Decode(d) == 0)
                break;
        }
        SoundDecoder_Seek(d, 10);
        SoundDecoder_Decode(d);
        SoundDecoder_Free(d);
    }
};

}  // namespace soundfuzz
