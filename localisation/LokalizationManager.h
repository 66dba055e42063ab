// The localisation controller: writes the main screen's captions in the chosen language and remembers
// the choice for the run.
#pragma once

#include <cstdint>
#include <vector>

#include "localisation/language.h"
#include "platform/ui.h"

class LokalizationManager : public platform::Component {
    KNIFECASE_COMPONENT(LokalizationManager)
public:
    using Label = platform::Ref<platform::Text>;
    using Labels = std::vector<Label>;

    static platform::Ref<LokalizationManager> lokalizationManager;

    Label numberofcase, weapininv, mymoney, rouletkakol;
    Label shopbut, casebut, invbut, contrbut, contrbutfake;
    Label showonly1, showonly2, dropdlabel1, dropdlabel2, showall1, showall2, search1, search2;
    Label contrinfo, contrinfo2, obmenbut, contrcong, okbut;
    Label thisguncase;
    Labels caseopen;
    Label savebut, sellbut, sellfake, Sure, Yea, No;
    Labels free, notevid;
    Label watchandroll, rollopis;
    Labels daylitask, cases, dayweek;
    Label medalbut, medalinfo, bronzmed, silvermed, goldmed, platmed, brillmed;
    Label leader, achiv, like, ocenitepr, textfivest, ocenitbtn, pozhe, updatevers, updatebut;
    Label vvodbut, sendbut, sendbut2, errorinfo, errorbut;
    Labels connecttxt;
    Label textgoogle, anothergame, sound, On, Off, On2, Off2, language, dropcur;
    // The language menu; its entries follow the order of the language table.
    platform::Ref<platform::Dropdown> languageMenu;

    void Start() override;
    void Update() override;

    void English();
    void Russian();
    void Chinese();
    void Korean();
    void Japanese();
    void Spanish();
    void Portuguese();
    void French();
    void German();
    void Arabic();
    void Turkish();
    // The language menu's choice: the routine of the language at this position of the table.
    void SelectLanguage(std::int32_t index);
    // Writes the lack-of-coins message into the main menu's notice text.
    void cshoose();

private:
    void Apply(localisation::Language language);
    void WriteCaptions(localisation::Language language);
    std::vector<platform::Text*> CaptionTexts(const char* field, int entry);
};
