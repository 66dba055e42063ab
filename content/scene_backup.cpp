// The backup screen: save to or load from a file, a move code for another device, and a code typed in
// from one; a question before anything replaces the progress.
#include "content/scene_backup.h"

#include "content/scene_core.h"
#include "state/Backup.h"

namespace content {

using platform::TextAnchor;

namespace {

// Builds the backup panel, its confirmation question and the two buttons that lead to it, one on
// the profile and one on the sign-in panel. BuildBackup puts a Backup component on the main menu,
// and the helpers store in it pointers to the texts, inputs and panels it works with. Presses
// reach it through wirings that name its methods as strings. The screens it extends must already
// exist, because their objects are looked up by path.
platform::Text& Caption(GameObject& button) {
    return *button.GetComponentInChildren<platform::Text>();
}

void BuildConfirm(MenuScene& s, GameObject& panel, Backup& backup) {
    GameObject& confirm = s.Panel("confirm", panel, Place::At({0, 0}, {760, 300}), look::card);
    // Hidden from the start; Backup holds the pointer it needs to show the question later.
    confirm.SetActive(false);
    backup.confirm = &confirm;
    backup.confirmtxt =
        &s.Label("confirmtxt", confirm, Inset(30, 30, 24, 110), "", 24, TextAnchor::MiddleCenter);
    backup.yestxt = &Caption(s.Button("Yes", confirm, Place::Anchored({0.5f, 0}, {-130, 24}, {220, 64}),
                                      {{&s.audio, "Sound"}, {&backup, "ConfirmYes"}}, nullptr, look::accent));
    GameObject& no = s.Button("No", confirm, Place::Anchored({0.5f, 0}, {130, 24}, {220, 64}),
                              {{&s.audio, "Sound"}, {&backup, "ConfirmNo"}});
    // The cancel mark goes on No rather than Yes, so backing out of the question does not confirm
    // it.
    ButtonOf(no).cancel = true;
    backup.notxt = &Caption(no);
}

// Fills the 1000-wide panel from top to bottom, with margins of 40 at the sides. Two 450-wide
// controls share a row: one spans 40 to 490 and the other 510 to 960, leaving a gap of 20. The
// captions start empty, and their pointers go to Backup.
void BuildPanel(MenuScene& s, GameObject& panel, Backup& backup) {
    backup.titletxt = &s.Label("title", panel, Place::Anchored({0.5f, 1}, {0, -20}, {700, 50}), "", 30,
                               TextAnchor::MiddleCenter);
    GameObject& close = s.Button("Close", panel, Place::Anchored({1, 1}, {-12, -12}, {48, 48}),
                                 {{&s.audio, "Sound"}, {&backup, "Close"}});
    CloseMark(s, close);
    ButtonOf(close).cancel = true;

    backup.filetxt = &s.Label("filetxt", panel, Place::Anchored({0, 1}, {40, -90}, {120, 48}), "", 22);
    backup.path = &s.Input("path", panel, Place::Anchored({0, 1}, {160, -90}, {800, 48}));
    backup.savetxt =
        &Caption(s.Button("SaveToFile", panel, Place::Anchored({0, 1}, {40, -156}, {450, 64}),
                          {{&s.audio, "Sound"}, {&backup, "SaveToFile"}}, nullptr, look::accent));
    backup.loadtxt = &Caption(s.Button("LoadFromFile", panel, Place::Anchored({1, 1}, {-40, -156}, {450, 64}),
                                       {{&s.audio, "Sound"}, {&backup, "LoadFromFile"}}));

    s.Panel("line", panel, Place::Anchored({0.5f, 1}, {0, -244}, {920, 2}), look::card);
    backup.movetxt = &Caption(s.Button("GetMoveCode", panel, Place::Anchored({0, 1}, {40, -268}, {450, 64}),
                                       {{&s.audio, "Sound"}, {&backup, "GetMoveCode"}}));
    backup.code = &s.Label("code", panel, Place::Anchored({1, 1}, {-40, -268}, {450, 64}), "", 40,
                           TextAnchor::MiddleCenter, look::accent);
    backup.codehint = &s.Label("codehint", panel, Place::Anchored({0.5f, 1}, {0, -338}, {920, 40}), "", 20,
                               TextAnchor::MiddleCenter, look::dim);
    backup.codecaption =
        &s.Label("codecaption", panel, Place::Anchored({0, 1}, {40, -392}, {920, 40}), "", 22);
    backup.codeinput = &s.Input("codeinput", panel, Place::Anchored({0, 1}, {40, -438}, {600, 56}));
    // The field takes at most 12 characters, so a longer move code would need this limit raised.
    backup.codeinput->characterLimit = 12;
    backup.heretxt = &Caption(s.Button("MoveHere", panel, Place::Anchored({1, 1}, {-40, -438}, {300, 56}),
                                       {{&s.audio, "Sound"}, {&backup, "MoveHere"}}, nullptr, look::accent));
    backup.status = &s.Label("status", panel, Place::Anchored({0.5f, 0}, {0, 16}, {920, 64}), "", 20,
                             TextAnchor::MiddleCenter);
    // Lets a long message shrink to fit the 920 by 64 area instead of running out of it.
    backup.status->bestFit = true;
    // Added last, so the question comes after the panel's other controls in child order.
    BuildConfirm(s, panel, backup);
}

} // namespace

void BuildBackup(Builder& b) {
    MenuScene s = MainScreen(b);
    GameObject& menu = Made(b, "MainMenu");
    Backup& backup = *menu.AddComponent<Backup>();
    // The offset of half the tab column's width and half the top bar's height centres the panel in
    // the space those two leave free.
    GameObject& panel =
        s.Panel("backuppan", menu, Place::At({tabWidth / 2, -topHeight / 2}, {1000, 600}), look::panel);
    panel.SetActive(false);
    backup.backuppanel = &panel;
    BuildPanel(s, panel, backup);
    // Beside the rating button, which gives up the right half of its row.
    GameObject& like = Made(b, "MainMenu/Screen/profilepanel/Actions/likebut");
    // At 305 wide and centred on -157.5, this button spans -310 to -5. The new one spans 5 to 310,
    // which leaves a gap of 10, so the sizes and offsets of the two must change together.
    like.rect.sizeDelta.x = 305;
    like.rect.anchoredPosition.x = -157.5f;
    GameObject& open = s.Button("backupbut", Made(b, "MainMenu/Screen/profilepanel/Actions"),
                                Place::Anchored({0.5f, 0}, {157.5f, 0}, {305, 70}),
                                {{&s.audio, "Sound"}, {&backup, "Open"}});
    Caption(open).bestFit = true;
    // This caption and the one on the sign-in panel take their words from a key, unlike the
    // captions inside the panel, which are handed to Backup.
    MakeLive(Caption(open), "backup");
    // Before any account has loaded, a code from another device is a way in.
    GameObject& code =
        s.Button("movehere", Made(b, "MainMenu/autpan"), Place::Anchored({0.5f, 0}, {0, 24}, {420, 56}),
                 {{&s.audio, "Sound"}, {&backup, "OpenAtSignIn"}});
    MakeLive(Caption(code), "haveMoveCode");
    b.registry().Add(Backup::StaticClass());
}

} // namespace content
