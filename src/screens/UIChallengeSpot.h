#pragma once
// The "CHALLENGE LEVEL" banner, laid over the HUD when play starts on a challenge level.
#include "screens/BannerScreen.h"

class UIChallengeSpot : public screens::BannerScreen<UIChallengeSpot> {
  public:
    static constexpr const char* Name = "UIChallengeSpot";
    static constexpr const char* TitleKey = "CHALLENGE LEVEL";
};
