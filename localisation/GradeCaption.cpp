// The grade caption of cards.
#include "localisation/GradeCaption.h"

#include "localisation/gradenames.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "state/grades.h"

// Looks up from the caption to the nearest object tagged with a grade and writes that grade's
// localised name into the caption's Text. Update repeats the search each time but rewrites the
// text only when the tag or language differs from the remembered word_ and language_.
void GradeCaption::Describe(platform::ClassBuilder<GradeCaption>& c) {
    c.Field("inGradeColour", &GradeCaption::inGradeColour);
}

namespace {

// The nearest object above that carries a grade word as its tag: the card.
platform::GameObject* CardAbove(platform::GameObject& caption) {
    for (platform::GameObject* at = caption.parent(); at; at = at->parent())
        if (state::FindGrade(at->tag)) return at;
    return nullptr;
}

} // namespace

void GradeCaption::Update() {
    platform::GameObject* card = CardAbove(gameObject());
    auto* text = gameObject().GetComponent<platform::Text>();
    if (!text) return;
    if (!card) {
        text->text.clear();
        // Forgetting the word makes the caption write again once it is back under a card, even one
        // of the same grade.
        word_.clear();
        return;
    }
    const int language = static_cast<int>(localisation::PlayerLanguage(prefs(), device()));
    if (card->tag == word_ && language == language_) return;
    word_ = card->tag;
    language_ = language;
    text->text = localisation::GradeNameOf(engine(), word_);
    text->color = inGradeColour ? localisation::GradeInk(word_) : platform::Color{1, 1, 1, 1};
}
