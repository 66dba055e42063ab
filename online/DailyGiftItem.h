// One day's cell of the daily panel: upcoming, current (with the day's progress) or done.
#pragma once

#include <cstdint>

#include "platform/ui.h"

class DailyGiftController;

class DailyGiftItem : public platform::Component {
    KNIFECASE_COMPONENT(DailyGiftItem)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Label = platform::Ref<platform::Text>;

    platform::Ref<DailyGiftController> controller;
    std::int32_t id = 0; // the server's number of the day this cell stands for
    Label day;
    Label giftInfo;
    Label numberof; // progress caption, such as "3 of 10"
    Object GiftedPanel, GiftedImage;
    Object CurrentDay;
    platform::Ref<platform::Image> progress;

    void Start() override;

    // Status 0: upcoming, 1: the current day, 2: done; any other status only sets the controller.
    void SetInfo(DailyGiftController& owner, std::int32_t status);
    void Status0();
    void Status1();
    void Status2();

private:
    void ShowMarks(bool gifted, bool current);
};
