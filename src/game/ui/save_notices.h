// The two small boxes of saving and loading: the notice that a game is being
// saved or loaded, and the box that tells a save failed.
#pragma once

struct Frame;

// What a notice covered, to be put back with RestoreNoticeArea.
struct NoticeCapture {
    Frame* frame;
    int x, y;
};

// The saving notice (with a capture record: the covered area is kept in
// it) or, with null, the loading notice.
void DrawSaveLoadNotice(NoticeCapture* capture);
void RestoreNoticeArea(NoticeCapture* capture);
// The save-failed box in the space window until any key.
void ShowSaveFailedBox(void);
// The text and the box (until a key is pressed) of a saved game that was
// refused: the running game goes on as it was.
const char* LoadFailedText(void);
void ShowLoadFailedBox(void);
// The game strings of a damaged saved game: the refusal and the load list's
// tag of a slot that would be refused.
constexpr int LOAD_FAILED_STRING = 817;
constexpr int DAMAGED_SLOT_STRING = 818;
// The load list's tag of a slot that would be refused.
const char* DamagedSlotTag(void);
