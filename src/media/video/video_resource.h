// The video resource type "3DOVID": a video with its optional sound and
// speech tracks and the frame it loops to, from a definition of the form
// "video[:audio[:speech[:loop frame]]]" with paths in the content directory.
#pragma once

#include <cstdint>

constexpr uint32_t kVideoNoLoop = 0xFFFFFFFF;

struct VideoResourceInfo {
    char* videoPath;
    char* audioPath;   // null: the video's own sound track
    char* speechPath;  // null: none
    uint32_t loopFrame;
};

bool InstallVideoResType(void);
// The resource's info, detached from the index: free it with
// FreeVideoResourceInfo. Null when the key has no video.
VideoResourceInfo* AcquireVideoResource(const char* name);
void FreeVideoResourceInfo(VideoResourceInfo* info);

// The loader of the type, for tests: the info for a definition text, or null.
VideoResourceInfo* ParseVideoResource(const char* data);
