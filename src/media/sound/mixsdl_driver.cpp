// The MixSDL driver.
#include "media/sound/mixsdl_driver.h"

#include "core/runtime/log.h"
#include "media/sound/audio_stream.h"
#include "media/sound/mixer.h"
#include "media/sound/mixer_driver_table.h"
#include "media/sound/sound_decoder.h"

// Brings up the SDL audio device, the software mixer, the sound decoders, the driver sources and
// the stream decoder, in that order, and takes them down again. Once the device is unpaused, SDL
// calls mixSDL_Callback for each block of output and the mixer fills it. The device id is shared
// state: 0 means that no device is open, and the failure paths and the uninit put it back to 0.
// Device and mixer must agree on rate and channel count, so the mixer is set up from what SDL
// obtained, not from what was asked for.
SDL_AudioDeviceID g_mixSDLDevice;

namespace {

// The null name picks the system's default device and the 0 asks for playback, not capture.
// Returns 0 on failure.
SDL_AudioDeviceID OpenDevice(SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed)
{
    return SDL_OpenAudioDevice(nullptr, 0, desired, obtained, allowed);
}

// Undoes the SDL part of a failed init, for the steps where neither decoders nor sources exist
// yet. The device goes before the subsystem it belongs to.
void CloseAndQuit(void)
{
    if (g_mixSDLDevice) {
        SDL_CloseAudioDevice(g_mixSDLDevice);
        g_mixSDLDevice = 0;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

int mixSDL_GetError(void) { return MixerErrorIndex("mixSDL_GetError"); }

// Passes the query to the mixer and translates the play state from the mixer's constants to the
// driver's. Other properties come back as the mixer gave them.
void mixSDL_GetSourcei(audio_Object source, int32_t property, int32_t* value)
{
    // A null pointer still reaches the mixer, but returns before the translation below would
    // dereference it.
    if (!value) {
        mixer_GetSourcei(source, static_cast<uint32_t>(property), nullptr);
        return;
    }
    // The copy starts from the caller's value, so a property the mixer does not write comes back
    // unchanged.
    int32_t v = *value;
    mixer_GetSourcei(source, static_cast<uint32_t>(property), &v);
    if (static_cast<uint32_t>(property) == MIX_SOURCE_STATE) {
        switch (static_cast<uint32_t>(v)) {
        case MIX_INITIAL:
            v = audio_INITIAL;
            break;
        case MIX_STOPPED:
            v = audio_STOPPED;
            break;
        case MIX_PLAYING:
            v = audio_PLAYING;
            break;
        case MIX_PAUSED:
            v = audio_PAUSED;
            break;
        // A state outside the four known ones is reported as a driver failure, not passed through
        // raw.
        default:
            v = audio_DRIVER_FAILURE;
        }
    }
    *value = v;
}

void mixSDL_Callback(void* userdata, Uint8* stream, int length) { mixer_MixChannels(userdata, stream, length); }

int mixSDL_Init(AudioDriverOps* driverOps, int qualityFlags)
{
    LogMessage(log_Info, "Initializing SDL audio subsystem.");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogMessage(log_Error, "Couldn't initialize audio subsystem: %s", SDL_GetError());
        return -1;
    }
    LogMessage(log_Info, "SDL audio subsystem initialized.");

    int frequency, samples;
    uint32_t quality;
    // High is tested first and wins if both flags are set. The buffer lasts about 93 ms in each
    // case: 4096 / 44100 and 2048 / 22050 seconds.
    if (qualityFlags & audio_QUALITY_HIGH) {
        frequency = 44100;
        samples = 4096;
        quality = MIX_QUALITY_CUBIC;
    } else if (qualityFlags & audio_QUALITY_LOW) {
        frequency = 22050;
        samples = 2048;
        quality = MIX_QUALITY_NONE;
    } else {
        frequency = 44100;
        samples = 4096;
        quality = MIX_QUALITY_LINEAR;
    }

    SDL_AudioSpec desired{}, obtained{};
    desired.freq = frequency;
    // Signed 16-bit in the machine's own byte order. Format changes are not among the allowed ones
    // below, so SDL converts if the hardware differs.
    desired.format = AUDIO_S16SYS;
    desired.channels = 2;
    desired.samples = static_cast<Uint16>(samples);
    desired.callback = mixSDL_Callback;
    LogMessage(log_Info, "Opening SDL audio device.");
    g_mixSDLDevice = OpenDevice(&desired, &obtained,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                    SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    // SDL may hand back the device's own layout, for example 6 channels, which the check further
    // down would refuse. The second open withholds the channel permission, so SDL converts from
    // the 2 channels asked for.
    if (g_mixSDLDevice && obtained.channels != 1 && obtained.channels != 2) {
        SDL_CloseAudioDevice(g_mixSDLDevice);
        g_mixSDLDevice =
            OpenDevice(&desired, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    }
    // Catches a failure of either open, as the second one overwrites the id.
    if (!g_mixSDLDevice) {
        LogMessage(log_Error, "Unable to open audio device: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    if (obtained.format != desired.format || (obtained.channels != 1 && obtained.channels != 2)) {
        LogMessage(log_Error, "Unable to obtain desired audio format.");
        CloseAndQuit();
        return -1;
    }
    LogMessage(log_Info, "    using %s at %d Hz 16 bit %s, %d samples audio buffer", SDL_GetCurrentAudioDriver(),
               obtained.freq, obtained.channels == 2 ? "stereo" : "mono", obtained.samples);

    LogMessage(log_Info, "Initializing mixer.");
    // The channel count goes into the format from bit 8 up: stereo gives 0x170202, mono 0x170102.
    if (!mixer_Init(static_cast<uint32_t>(obtained.freq), 0x170002u | (static_cast<uint32_t>(obtained.channels) << 8),
                    quality, 0)) {
        LogMessage(log_Error, "Mixer initialization failed: %x", mixer_GetError());
        CloseAndQuit();
        return -1;
    }
    LogMessage(log_Info, "Mixer initialized.");

    LogMessage(log_Info, "Initializing sound decoders.");
    const SoundDecoderFormats formats = MixerDecoderFormats();
    if (SoundDecoder_Init(qualityFlags, &formats) != 0) {
        LogMessage(log_Error, "Sound decoders initialization failed.");
        // The device is closed before the mixer goes, because its callback mixes through it.
        SDL_CloseAudioDevice(g_mixSDLDevice);
        g_mixSDLDevice = 0;
        mixer_Uninit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    FillMixerDriverTable(driverOps, audio_DRIVER_MIXSDL, mixSDL_Uninit, mixSDL_GetError, mixSDL_GetSourcei);
    LogMessage(log_Info, "Sound decoders initialized.");

    InitDriverSources("MixSDL stream mutex");

    if (InitStreamDecoder() != 0) {
        LogMessage(log_Error, "Stream decoder initialization failed.");
        // Undoes the steps above; the stream decoder itself failed to start and is not
        // uninitialized.
        UninitDriverSources();
        SDL_CloseAudioDevice(g_mixSDLDevice);
        g_mixSDLDevice = 0;
        SoundDecoder_Uninit();
        mixer_Uninit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    // SDL opens a device paused, so the callback first runs here, when the mixer and sources are
    // ready.
    SDL_PauseAudioDevice(g_mixSDLDevice, 0);
    return 0;
}

// Stops the stream decoder and the sources first, then closes the device so that no callback runs
// while the mixer is torn down.
void mixSDL_Uninit(void)
{
    UninitStreamDecoder();
    UninitDriverSources();
    SDL_CloseAudioDevice(g_mixSDLDevice);
    g_mixSDLDevice = 0;
    mixer_Uninit();
    SoundDecoder_Uninit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
