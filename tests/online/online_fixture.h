// The game on its cases screen with the helpers the online features' tests share: the requests sent,
// scene values, and a save record loaded as the account sync loads it.
#pragma once

#include <string>
#include <vector>

#include "../cases/case_fixture.h"

namespace testing_support {

class OnlineFixture : public CaseFixture {
protected:
    void SetUp() override {
        CaseFixture::SetUp();
        config()["store.game"] = "com.velmogames.knifecase";
        config()["store.othergame"] = "com.velmogames.casesimulator";
        config()["link.vk"] = "https://vk.com/velmogames";
        config()["link.facebook"] = "https://www.facebook.com/groups/velmogames";
    }

    bool Active(const std::string& path) { return Value("get " + path + ".@active").get<bool>(); }
    std::string Text(const std::string& path) { return Value("get " + path + ".@text").get<std::string>(); }

    // Events of one kind logged since the last call to Events or `log`.
    std::vector<platform::Json> Events(const std::string& kind) {
        std::vector<platform::Json> found;
        const platform::Json events = Value("log")["events"];
        for (const platform::Json& event : events)
            if (event["kind"] == kind) found.push_back(event);
        return found;
    }
    std::vector<std::string> Links() {
        std::vector<std::string> urls;
        for (const platform::Json& event : Events("link"))
            urls.push_back(event["url"]);
        return urls;
    }

    // A save record of the given day and daily state, loaded as a fetched record is.
    void LoadRecord(int today, int dailyrew, const std::string& more = "") {
        const std::string record = R"({"shopList":[],)" + more + R"("money":1000,"cases":20,"dailyrew":)" +
                                   std::to_string(dailyrew) + R"(,"today":)" + std::to_string(today) + "}";
        prefs().SetString("SaveData", record);
        Value("call SaveLoad.Loading");
        Value("wait 0.5");
    }
};

} // namespace testing_support
