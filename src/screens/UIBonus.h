#pragma once
// The "BONUS LEVEL" banner, laid over the HUD when play starts on a bonus level.
#include "screens/BannerScreen.h"

class UIBonus : public screens::BannerScreen<UIBonus> {
  public:
    static constexpr const char* Name = "UIBonus";
    static constexpr const char* TitleKey = "BONUS LEVEL";
};
