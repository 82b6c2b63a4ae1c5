// The oscilloscope in the status panel's radar box, showing the voice (or
// the music), and the speech slider under the portrait.
#pragma once

#include <cstdint>

struct Frame;
struct Stamp;

void InitOscilloscope(Frame* background);
void UninitOscilloscope(void);
int ScaleOscilloscopeSample(int sample, bool scale);
void DrawOscilloscopeWave(Stamp* stamp, const uint8_t* samples, bool dimmed, bool scale);
void UpdateOscilloscope(void);
void ClearOscilloscope(void);
void SetOscilloscopeOff(bool off);

void InitSpeechSlider(int x, int y, int length, Frame* bar, Frame* knob);
void SetSpeechSliderImage(Frame* knob);
void UpdateSpeechSlider(void);
void SetSpeechSliderOff(bool off);
// The knob's offset from the bar's start last drawn.
int SpeechSliderOffset(void);

// One refresh of both; schedules the next.
void RefreshCommOscilloscope(void);
extern uint32_t g_nextOscilloscopeTime;
// Frame n of "graphics.activity", or null.
Frame* ActivityFrame(int n);
