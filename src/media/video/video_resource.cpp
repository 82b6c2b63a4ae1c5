/*
 * Turns a colon-separated definition into an allocated VideoResourceInfo and registers that parser
 * with the resource index. ParseVideoResource cuts up a local copy of the text and duplicates each
 * path, so the result does not depend on the input staying alive. AcquireVideoResource takes a
 * loaded info out of the index and leaves the caller to free it.
 */
#include "media/video/video_resource.h"

#include <cstdlib>
#include <cstring>

#include "core/resources/resource_index.h"
#include "core/runtime/log.h"

namespace {

// The text up to the first ':' of *rest (all of it without one); *rest moves
// past the colon, or becomes null.
char* NextField(char** rest)
{
    char* field = *rest;
    // Null means the text has run out, while an empty field is still a string: "a::c" gives "a",
    // "" and "c", then null.
    if (!field)
        return nullptr;
    char* colon = std::strchr(field, ':');
    if (colon) {
        *colon = '\0';
        *rest = colon + 1;
    } else {
        *rest = nullptr;
    }
    return field;
}

bool CopyText(const char* text, char** out)
{
    *out = nullptr;
    // A missing field is no error: the path stays null and the copy succeeds.
    if (!text)
        return true;
    *out = strdup(text);
    if (!*out) {
        LogMessage(log_Warning, "Warning: Couldn't allocate space for '%s'", text);
        return false;
    }
    return true;
}

void VideoResLoad(const char* data, ResourceData* value) { value->ptr = ParseVideoResource(data); }

bool VideoResFree(void* value)
{
    FreeVideoResourceInfo(static_cast<VideoResourceInfo*>(value));
    return true;
}

}  // namespace

VideoResourceInfo* ParseVideoResource(const char* data)
{
    char buf[1024];
    std::strncpy(buf, data ? data : "", sizeof buf - 1);
    // strncpy leaves no terminator when the text fills the buffer; longer definitions are cut to
    // 1023 characters.
    buf[sizeof buf - 1] = '\0';
    char* rest = buf;
    const char* video = NextField(&rest);
    const char* audio = NextField(&rest);
    const char* speech = NextField(&rest);
    const char* loop = rest;

    LogMessage(log_Info, "\t'%s' -- video", video);
    if (audio)
        LogMessage(log_Info, "\t'%s' -- audio", audio);
    else
        LogMessage(log_Info, "\tNo associated audio");
    if (speech)
        LogMessage(log_Info, "\t'%s' -- speech path", speech);
    else
        LogMessage(log_Info, "\tNo associated speech");

    uint32_t loopFrame = kVideoNoLoop;
    if (!loop) {
        LogMessage(log_Info, "\tNo specified loop frame");
    } else {
        char* end = nullptr;
        loopFrame = uint32_t(std::strtol(loop, &end, 10));
        const signed char after = static_cast<signed char>(*end);
        // Digits may be followed by the end or by white space, so "120 " gives 120, but "12x"
        // disables the loop.
        if (after > ' ') {
            LogMessage(log_Warning, "Warning: Unparsable loop frame '%s'. Disabling loop.", loop);
            loopFrame = kVideoNoLoop;
        }
        LogMessage(log_Info, "\tLoop frame is %u", loopFrame);
    }

    auto* info = static_cast<VideoResourceInfo*>(std::calloc(1, sizeof(VideoResourceInfo)));
    if (!info) {
        LogMessage(log_Warning, "Warning: Couldn't allocate space for '%s'", data ? data : "");
        return nullptr;
    }
    info->loopFrame = loopFrame;
    // Copying stops at the first failure. The paths not reached are still null from calloc, so the
    // half-filled info can be freed normally.
    if (!CopyText(video, &info->videoPath) || !CopyText(audio, &info->audioPath) ||
        !CopyText(speech, &info->speechPath)) {
        FreeVideoResourceInfo(info);
        return nullptr;
    }
    return info;
}

void FreeVideoResourceInfo(VideoResourceInfo* info)
{
    if (!info)
        return;
    std::free(info->videoPath);
    std::free(info->audioPath);
    std::free(info->speechPath);
    std::free(info);
}

bool InstallVideoResType(void)
{
    Res_registerType("3DOVID", VideoResLoad, VideoResFree, nullptr);
    return true;
}

VideoResourceInfo* AcquireVideoResource(const char* name)
{
    const char* type = Res_typeName(name);
    // The type is compared before the cast below, which is valid only for values made by
    // VideoResLoad.
    if (!type || std::strcmp(type, "3DOVID") != 0 || !Res_get(name))
        return nullptr;
    return static_cast<VideoResourceInfo*>(Res_detach(name));
}
