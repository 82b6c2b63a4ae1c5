// The init functions of the dialogue scripts, by conversation.
#pragma once

struct ConversationData;

ConversationData* TemurakComm_init(void);
ConversationData* OmberluxProbeComm_init(void);
ConversationData* GostraneComm_init(void);
ConversationData* DravviComm_init(void);
ConversationData* RindakComm_init(void);
ConversationData* OmberluxComm_init(void);
ConversationData* QuendelComm_init(void);
ConversationData* HarnaskComm_init(void);
ConversationData* WezzetComm_init(void);
ConversationData* PlimComm_init(void);
ConversationData* HollekComm_init(void);
ConversationData* ZibbitComm_init(void);
ConversationData* LyssaneComm_init(void);
ConversationData* TalkingPetComm_init(void);
// The XANDREL, for both their conversation ids.
ConversationData* XandrelComm_init(void);
ConversationData* GanzComm_init(void);
// The GANZ subtitles: in the right part of the portrait.
void SetGanzSubtitlePlacement(ConversationData* data);
ConversationData* FenlimbopComm_init(void);
// The two FENLIMBOP speakers take the word (the speech player calls them
// when it reaches their phrases); who has it: 0 the first, 2 the second, 1
// none since a reset.
void FenlimbopVoiceA(int);
void FenlimbopVoiceB(int);
int FenlimbopSpeaker(void);
// The VYLLIX, and every fleet without a conversation of its own.
ConversationData* VyllixComm_init(void);
// KESSIK captains and the castaway; the KESSIK council at their home world.
ConversationData* KessikComm_init(void);
ConversationData* HushwardComm_init(void);
ConversationData* SorvaneComm_init(void);
ConversationData* NuvariComm_init(void);
ConversationData* BrogmashComm_init(void);
ConversationData* CorvathRebelComm_init(void);
ConversationData* CorvathComm_init(void);
// The home starbase's commander: before the base is restored, and after.
ConversationData* CommanderComm_init(void);
ConversationData* StarbaseComm_init(void);

// Opens the conversation's Lua state with the `comm` module; 1 on success.
struct luaVrn_CustomFunction;
int OpenCommLuaState(const luaVrn_CustomFunction* customFunctions, const char* scriptKey);
