// The day cell's three looks.
#include "online/DailyGiftItem.h"

#include "online/DailyGiftController.h"

using I = DailyGiftItem;

// Turns a status number from the controller into the marks a day cell shows. SetInfo picks one of
// the Status methods, and each passes its pair of flags to ShowMarks; captions and the progress
// bar are filled in by the controller.
void DailyGiftItem::Describe(platform::ClassBuilder<DailyGiftItem>& c) {
    c.Field("controller", &I::controller).Field("id", &I::id).Field("day", &I::day);
    c.Field("giftInfo", &I::giftInfo).Field("numberof", &I::numberof);
    c.Field("GiftedPanel", &I::GiftedPanel).Field("GiftedImage", &I::GiftedImage);
    c.Field("CurrentDay", &I::CurrentDay).Field("progress", &I::progress);
    c.Op("Status0", &I::Status0).Op("Status1", &I::Status1).Op("Status2", &I::Status2);
}

void DailyGiftItem::Start() {
    if (CurrentDay) CurrentDay->SetActive(false);
}

void DailyGiftItem::SetInfo(DailyGiftController& owner, std::int32_t status) {
    // Set before the status is looked at, so it changes even when no look matches.
    controller = &owner;
    if (status == 0) Status0();
    if (status == 1) Status1();
    if (status == 2) Status2();
}

void DailyGiftItem::Status0() {
    ShowMarks(false, false);
}

void DailyGiftItem::Status1() {
    ShowMarks(false, true);
}

void DailyGiftItem::Status2() {
    ShowMarks(true, false);
}

// Sets all three objects on each call, on or off, so a cell can go from one look to another
// without the earlier one being cleared first.
void DailyGiftItem::ShowMarks(bool gifted, bool current) {
    if (GiftedPanel) GiftedPanel->SetActive(gifted);
    if (GiftedImage) GiftedImage->SetActive(gifted);
    if (CurrentDay) CurrentDay->SetActive(current);
}
