/*
 * Drags briefly to the right, then prints the sweeper's and the game's state once a second for 40
 * seconds, with no expectations of its own.
 */
#include <cstdio>

#include "Play.h"

TEST_F(Play, Probe) {
    Start({"happyEnding=false"});
    Drag(10, 5);
    for (int i = 0; i < 40; ++i) {
        Seconds(1);
        auto p = S()->GetObject().Position();
        int balls = 0;
        std::printf("t=%d z=%.2f x=%.2f play=%d speed=%.1f stage=%d score=%d up=%s cam=%.1f\n", i, p.z, p.x,
                    S()->play, S()->speed, gm->stage, gm->levelScore, Up().c_str(), gm->camera->Position().y);
        (void)balls;
    }
}
