// The main screen: the main menu's object with its controllers, the tabs, the top bar, every tab's panel
// and the modal panels, laid out for a 16:9 landscape screen.
#pragma once

#include <string>

#include "content/builder.h"
#include "content/catalogue.h"
#include "localisation/LokalizationManager.h"
#include "menu/ButtonsAudio.h"
#include "menu/MainMenu.h"

namespace content {

// Builds the main screen under the root; the main menu's object comes first so that its controller is
// activated before every other one.
void BuildMainMenu(Builder& builder, const Content& content);

// ---- Shared by the main screen's builders -------------------------------------------------------------

namespace look {
inline constexpr Color background{0.09f, 0.10f, 0.13f, 1};
inline constexpr Color panel{0.14f, 0.15f, 0.19f, 1};
inline constexpr Color card{0.20f, 0.21f, 0.26f, 1};
inline constexpr Color button{0.26f, 0.28f, 0.35f, 1};
inline constexpr Color accent{0.95f, 0.55f, 0.15f, 1};
inline constexpr Color text{0.94f, 0.94f, 0.96f, 1};
inline constexpr Color dim{0.65f, 0.67f, 0.72f, 1};
inline constexpr Color shade{0, 0, 0, 0.6f};
} // namespace look

// The tab column on the left and the top bar, which the screens and the modal panels keep clear of.
inline constexpr float tabWidth = 120;
inline constexpr float topHeight = 80;

// A rectangle inside its parent, given by its distances from the parent's edges.
Place Inset(float left, float right, float top, float bottom);

// The controllers that the screen's builders wire their objects into.
struct MenuScene {
    Builder& b;
    MainMenu& menu;
    ButtonsAudio& audio;
    LokalizationManager& words;

    GameObject& Panel(const std::string& name, GameObject& parent, const Place& place,
                      Color color = look::panel);
    platform::Text& Label(const std::string& name, GameObject& parent, const Place& place,
                          const std::string& text, std::int32_t size = 22,
                          platform::TextAnchor alignment = platform::TextAnchor::MiddleLeft,
                          Color color = look::text);
    // A button that calls the operations in order; its caption is a child text named after it.
    GameObject& Button(const std::string& name, GameObject& parent, const Place& place,
                       std::initializer_list<std::pair<platform::Component*, const char*>> calls,
                       platform::Text** caption = nullptr, Color color = look::button);
    platform::InputField& Input(const std::string& name, GameObject& parent, const Place& place,
                                const std::string& placeholder = "");
};

// The item screens: cases, inventory with its card template, the knife shop and the contract.
void BuildItemScreens(MenuScene& scene, GameObject& screen);
// The modal panels over the whole screen, hidden at first, and the two timed notices.
void BuildModalPanels(MenuScene& scene, GameObject& root);
// Puts the no-connection panel over every panel built before it.
void RaiseConnectionPanel(Builder& b);

} // namespace content
