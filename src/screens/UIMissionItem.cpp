/*
 * Fills in one mission row and keeps it in step with the mission record. Awake picks the reward,
 * target and translated title by the row's kind, and hides both the reward and the done mark.
 * Update then reads the stored count each frame and redraws the figures and the bar only when that
 * count has grown. The done mark comes in one of two ways: from the record's done flag, or from a
 * reward label that has been counted down to "0".
 */
#include "screens/UIMissionItem.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "localisation/Language.h"
#include "persistence/Database.h"
#include "screens/ScreenKit.h"

using namespace engine;

const FieldList* UIMissionItem::Fields() const {
    static const auto fields = FieldSet<UIMissionItem>()
                                   .Path("lblAmount", &UIMissionItem::lblAmount)
                                   .Path("lblTitle", &UIMissionItem::lblTitle)
                                   .Path("lblCoin", &UIMissionItem::lblCoin)
                                   .Path("bar", &UIMissionItem::bar)
                                   .Path("lyrScore", &UIMissionItem::lyrScore)
                                   .Path("lyrOk", &UIMissionItem::lyrOk)
                                   .Enum("missionType", &UIMissionItem::type,
                                         {{"Fruit", Global::Mission::Fruit},
                                          {"Level", Global::Mission::Level},
                                          {"Object", Global::Mission::Object}});
    return &fields;
}

const char* UIMissionItem::TitleKey(Global::Mission kind) {
    switch (kind) {
        case Global::Mission::Level:
            return "Pass %X% Levels";
        case Global::Mission::Object:
            return "Collect %X% Objects";
        default:
            return "Collect %X% Fruits";
    }
}

void UIMissionItem::Awake() {
    game = GameManager::Instance;
    // The kind serves as a table index, so anything above 2 is read as 2.
    const size_t kind = std::min<size_t>(size_t(type), 2);
    screens::SetActive(lyrOk, false);
    screens::SetActive(lyrScore, false);
    if (Label* l = lblCoin.Get()) l->text = std::to_string(Global::missionCoin[kind]);
    limit = Global::MissionLimit[kind];
    // Below any count Update can read, so the first refresh goes through even when the count is 0.
    amount = -1;
    if (Label* l = lblTitle.Get()) {
        const Language* lang = screens::FindLanguage(GetWorld());
        if (lang && !lang->font.empty()) l->font = lang->font;
        std::string title = screens::Tr(GetWorld(), TitleKey(type));
        if (size_t at = title.find("%X%"); at != std::string::npos)
            title.replace(at, 3, std::to_string(limit));
        l->text = title;
    }
}

void UIMissionItem::Update() {
    // The level-complete panel counts the reward down while paying it: at "0" the mission is done.
    if (Label* l = lblCoin.Get(); l && l->text == "0" && !screens::IsShown(lyrOk)) ShowOk();
    if (!game) return;
    const nrbf::Value* v = game->mission ? game->mission->Find(Database::MissionKey(int32_t(type))) : nullptr;
    const int32_t* stored = v ? v->As<int32_t>() : nullptr;
    // A damaged (negative) count reads as nothing done, so the row still shows its target.
    const int count = stored ? std::max(*stored, 0) : 0;
    // A row only moves forward: an equal or lower count changes nothing. The done flag below is
    // therefore read only when the count has risen; after that the "0" label is what brings the
    // mark.
    if (amount >= count) return;
    amount = count;
    if (Label* l = lblAmount.Get())
        l->text = std::to_string(std::clamp(count, 0, limit)) + "/" + std::to_string(limit);
    if (Image* b = bar.Get())
        b->fillAmount = limit > 0 ? std::clamp(float(count) / float(limit), 0.f, 1.f) : 1.f;
    static const char* const kDone[3] = {"DoneFruit", "DoneLevel", "DoneObject"};
    // Reaching the target is not enough: at 20 of 20 without the flag, the reward stays up beside
    // a full bar.
    const bool done =
        count >= limit && screens::RecordBool(game->mission, kDone[std::min<size_t>(size_t(type), 2)]);
    if (done)
        ShowOk();
    else
        screens::SetActive(lyrScore, true);
}

void UIMissionItem::ShowOk() {
    // The done mark takes the reward's place.
    screens::SetActive(lyrScore, false);
    screens::SetActive(lyrOk, true);
}
