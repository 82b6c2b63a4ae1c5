// Streams: an audio sample whose decoder refills a ring of driver buffers
// on the music (5) or speech (6) source, refilled by the stream decoder
// task; with music fades and the oscilloscope ring.
#pragma once

#include <cstdint>

struct AudioSample;

void PlayStream(AudioSample* sample, int source, bool looping, bool scope, bool rewind);
void StopStream(int source);
void PauseStream(int source);
void ResumeStream(int source);
void SeekStream(int source, uint32_t milliseconds);
bool IsSourceStreaming(int source);
uint32_t GetStreamFrame(int source);
uint16_t GetStreamModuleLength(int source);
bool IsStreamTrackerMusic(int source);
float GetStreamLength(int source);  // milliseconds
uint32_t GetStreamTime(int source); // whole seconds, in milliseconds

// Starts a fade of the music volume to endVolume over duration ticks;
// false (nothing started) for a duration of 0 or less.
bool SetMusicStreamFade(int32_t duration, int endVolume);

// Starts and stops the task "audio stream decoder"; 0 or -1.
int InitStreamDecoder(void);
void UninitStreamDecoder(void);

// Internal to the stream layer, shared by its files.
void StartStreamBuffers(AudioSample* sample, int source, bool looping, bool scope, bool rewind);
