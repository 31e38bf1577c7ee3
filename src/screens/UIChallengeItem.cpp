/*
 * Fills in one day of the challenge list and starts its level when tapped. Awake sets the texts
 * from id, and Start shows or hides the lock, picture and marks from the game manager's records. A
 * tap asks the enclosing UIChallenge for leave before the level starts.
 */
#include "screens/UIChallengeItem.h"

#include "core/GameManager.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "localisation/Language.h"
#include "screens/ScreenKit.h"
#include "screens/UIChallenge.h"

using namespace engine;

UIChallengeItem::UIChallengeItem() {
    Bind("OnClick", &UIChallengeItem::OnClick);
}

const FieldList* UIChallengeItem::Fields() const {
    static const auto fields = FieldSet<UIChallengeItem>()
                                   .Path("goSelected", &UIChallengeItem::goSelected)
                                   .Path("goLocked", &UIChallengeItem::goLocked)
                                   .Path("goImage", &UIChallengeItem::goImage)
                                   .Path("lblTitle", &UIChallengeItem::lblTitle)
                                   .Path("lblInfo", &UIChallengeItem::lblInfo)
                                   .Path("goHighlight", &UIChallengeItem::goHighlight)
                                   .Value("id", &UIChallengeItem::id);
    return &fields;
}

const char* UIChallengeItem::NameKey(int day) {
    // Ordered by day id, so id 2 gives "Rainy Road". Raising DayCount without adding a name here
    // would leave null entries.
    static const char* const kNames[UIChallenge::DayCount] = {
        "Dark Road",  "Running People", "Rainy Road", "Castle Road", "Hidden Objects",
        "Truck Road", "Black Holes",    "Saws",       "Holes & Saws"};
    return day >= 0 && day < UIChallenge::DayCount ? kNames[day] : "";
}

void UIChallengeItem::Awake() {
    const Language* lang = screens::FindLanguage(GetWorld());
    for (Label* l : {lblTitle.Get(), lblInfo.Get()})
        if (l && lang && !lang->font.empty()) l->font = lang->font;
    // The key counts from 1: id 2 looks up "Day3". The id must be set before Awake, as the texts
    // are not refreshed later.
    if (Label* l = lblTitle.Get()) l->text = screens::Tr(GetWorld(), "Day" + std::to_string(id + 1));
    if (Label* l = lblInfo.Get()) l->text = screens::Tr(GetWorld(), NameKey(id));
}

bool UIChallengeItem::IsUnlocked() const {
    const GameManager* gm = GameManager::Instance;
    // The sign is checked before the cast, which would turn -1 into a huge index.
    return gm && id >= 0 && screens::ArrayBool(gm->challengeUnlocked, size_t(id));
}

bool UIChallengeItem::IsCompleted() const {
    const GameManager* gm = GameManager::Instance;
    return gm && id >= 0 && screens::ArrayBool(gm->challengeCompleted, size_t(id));
}

void UIChallengeItem::Start() {
    const bool unlocked = IsUnlocked();
    screens::SetActive(goLocked, !unlocked);
    screens::SetActive(goImage, unlocked);
    screens::SetActive(goSelected, IsCompleted());
    // UIChallenge::Awake chooses the selected day, so this can't move to the item's own Awake,
    // which may run before that choice.
    screens::SetActive(goHighlight, selected);
}

void UIChallengeItem::OnClick() {
    // Comes before TakeAction, so tapping a locked day does not use up the list's single action.
    if (!IsUnlocked()) return;
    UIChallenge* list = nullptr;
    // Climbs to the nearest ancestor holding the list. An item outside any list skips the
    // TakeAction check and starts its level directly.
    for (Object* o = GetObject().Parent(); o && !list; o = o->Parent()) list = o->GetComponent<UIChallenge>();
    if (list && !list->TakeAction()) return;
    if (GameManager* gm = GameManager::Instance) gm->StartChallenge(id);
}
