// Ship death: the explosion, the victory ditty, the wait until both sides
// are ready, and the next ship or the end of the battle. Also the small
// effects of ships coming and going: ion trails, warp-in, fleeing.
#pragma once

struct Element;
struct StarShip;

extern StarShip* g_victoryShip;
extern int g_dittyPlaying;

void OnShipDeath(Element* e);
void BeginShipExplosion(Element* e, int withSound);
void SpawnExplosionDebris(Element* e);
void ExplosionDeath(Element* e);
void MuteBattleSounds(Element* e);
void NextShipDeath(Element* e);
StarShip* FindOtherLiveShip(Element* e);
StarShip* QueueVictoryDitty(StarShip* ship);
StarShip* GetVictoryShip(void);
void ClearVictoryShip(void);
void CountShipLoss(Element* e);
int NoOtherDeadShip(StarShip* ship);
void SilenceBattleMusic(void);
void StopVictoryDitty(void);
void SpawnIonTrail(Element* e, int dx, int dy);
void IonTrailDeath(Element* t);
void FleePreprocess(Element* e);
void WarpInPreprocess(Element* e);
