// The whole game for menu tests, with the sounds played since the last look.
#pragma once

#include "../game_fixture.h"

namespace testing_support {

class SoundFixture : public GameFixture {
protected:
    // The "sound" events of the log, which is cleared.
    std::vector<platform::Json> Sounds() {
        std::vector<platform::Json> sounds;
        const platform::Json events = Value("log")["events"];
        for (const platform::Json& event : events)
            if (event["kind"] == "sound") sounds.push_back(event);
        return sounds;
    }
};

} // namespace testing_support
