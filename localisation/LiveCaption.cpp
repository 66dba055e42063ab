// The live captions and their texts. Order of every row: English, Russian, Chinese, Korean, Japanese,
// Spanish, Portuguese, French, German, Arabic, Turkish.
#include "localisation/LiveCaption.h"

#include <map>

#include "localisation/backup_messages.h"
#include "localisation/language.h"
#include "localisation/messages.h"
#include "platform/ui.h"

namespace localisation {
namespace {

// Writes one caption per component, taken from a table by key, in the player's language, and
// blanks it while a watched list has a shown child. LiveTexts holds the table, LiveText turns a
// key into a text through Say, and Update compares language, key and visibility with what it last
// wrote and touches the Text only on a difference. The table is built on the first call and lives
// for the whole run. A new caption needs an entry here with its eleven texts in row order and a
// component whose key matches it exactly.
const std::map<std::string, Message>& LiveTexts() {
    // C++ builds a function-local static once, even if several threads make the first call
    // together. Entries that name a messages:: constant hold a copy of it, so their wording is
    // edited at the constant and not here.
    static const std::map<std::string, Message> texts{
        {"playOnDevice",
         {Rule::Player,
          {"Play on this device", "Играть на этом устройстве", "在此设备上游戏", "이 기기에서 플레이",
           "この端末でプレイ", "Jugar en este dispositivo", "Jogar neste dispositivo",
           "Jouer sur cet appareil", "Auf diesem Gerät spielen", "العب على هذا الجهاز", "Bu cihazda oyna"}}},
        {"googleAccount",
         {Rule::Player,
          {"Google account", "Аккаунт Google", "Google 账户", "Google 계정", "Google アカウント",
           "Cuenta de Google", "Conta do Google", "Compte Google", "Google-Konto", "حساب Google",
           "Google hesabı"}}},
        {"otherAccounts", messages::onlyThisDevice},
        {"retry", messages::retry},
        {"backup", messages::backupButton},
        {"haveMoveCode", messages::haveMoveCode},
        {"ranksTitle", messages::ranksTitle},
        {"allRanks", messages::allRanks},
        {"chances",
         {Rule::Player,
          {"Chance per card:", "Шанс на карточку:", "每张卡概率：",
           "카드당 확률:", "1枚あたりの確率:", "Probabilidad por carta:", "Chance por carta:",
           "Chance par carte :", "Chance pro Karte:", "الفرصة لكل بطاقة:", "Kart başına şans:"}}},
        {"averageReturn",
         {Rule::Player,
          {"Average return", "Средний возврат", "平均回报", "평균 수익", "平均リターン", "Retorno medio",
           "Retorno médio", "Retour moyen", "Durchschnittlicher Ertrag", "متوسط العائد", "Ortalama getiri"}}},
        {"history",
         {Rule::Player,
          {"History", "История", "历史", "기록", "履歴", "Historial", "Histórico", "Historique", "Verlauf",
           "السجل", "Geçmiş"}}},
        {"openAgain",
         {Rule::Player,
          {"Open again", "Открыть ещё", "再开一次", "다시 열기", "もう一度開ける", "Abrir otra vez",
           "Abrir de novo", "Rouvrir", "Nochmal öffnen", "افتح مرة أخرى", "Tekrar aç"}}},
        {"quickOpen",
         {Rule::Player,
          {"Quick open", "Быстрое открытие", "快速开箱", "빠른 열기", "クイックオープン", "Apertura rápida",
           "Abertura rápida", "Ouverture rapide", "Schnell öffnen", "فتح سريع", "Hızlı açma"}}},
        {"spin",
         {Rule::Player,
          {"SPIN", "КРУТИТЬ", "旋转", "돌리기", "スピン", "GIRAR", "GIRAR", "TOURNER", "DREHEN", "تدوير",
           "ÇEVİR"}}},
        {"minBet",
         {Rule::Player, {"MIN", "МИН", "最小", "최소", "最小", "MÍN", "MÍN", "MIN", "MIN", "أدنى", "MİN"}}},
        {"allIn",
         {Rule::Player,
          {"ALL IN", "ВСЁ", "全押", "올인", "全部", "TODO", "TUDO", "TAPIS", "ALLES", "الكل", "HEPSİ"}}},
        {"houseCut",
         {Rule::Player,
          {"Orange and black pay x2, green x14, less a 10 % house cut",
           "Оранжевый и чёрный платят x2, зелёный x14, за вычетом 10 % в пользу казино",
           "橙色和黑色赔付 x2，绿色 x14，扣除 10% 庄家抽成",
           "주황·검정은 x2, 초록은 x14 지급 (하우스 수수료 10% 공제)",
           "オレンジと黒は x2、緑は x14（ハウス手数料 10 % を差し引き）",
           "Naranja y negro pagan x2, verde x14, menos un 10 % para la casa",
           "Laranja e preto pagam x2, verde x14, menos 10 % para a casa",
           "Orange et noir paient x2, vert x14, moins 10 % pour la maison",
           "Orange und Schwarz zahlen x2, Grün x14, abzüglich 10 % für das Haus",
           "البرتقالي والأسود يدفعان x2 والأخضر x14، مع خصم 10 % للكازينو",
           "Turuncu ve siyah x2, yeşil x14 öder; %10 kasa payı düşülür"}}},
        {"wheelOfFortune",
         {Rule::Player,
          {"WHEEL OF FORTUNE", "КОЛЕСО ФОРТУНЫ", "幸运转盘", "행운의 바퀴", "幸運のホイール",
           "RUEDA DE LA FORTUNA", "RODA DA FORTUNA", "ROUE DE LA FORTUNE", "GLÜCKSRAD", "عجلة الحظ",
           "ŞANS ÇARKI"}}},
        {"ok", {Rule::Player, {"OK", "ОК", "确定", "확인", "OK", "OK", "OK", "OK", "OK", "موافق", "Tamam"}}},
        {"playerId",
         {Rule::Player, {"ID", "ID", "ID", "ID", "ID", "ID", "ID", "ID", "ID", "المعرّف", "Kimlik"}}},
        {"privacyPolicy",
         {Rule::Player,
          {"Privacy Policy", "Политика конфиденциальности", "隐私政策", "개인정보 처리방침",
           "プライバシーポリシー", "Política de privacidad", "Política de privacidade",
           "Politique de confidentialité", "Datenschutzerklärung", "سياسة الخصوصية", "Gizlilik Politikası"}}},
        {"emptyInventory",
         {Rule::Player,
          {"No knives yet: open a case or buy one in the shop",
           "Пока нет ножей: откройте кейс или купите нож в магазине", "还没有刀：打开箱子或在商店购买",
           "아직 칼이 없습니다: 상자를 열거나 상점에서 구입하세요",
           "まだナイフがありません：ケースを開けるかショップで購入しましょう",
           "Aún no hay cuchillos: abre una caja o compra uno en la tienda",
           "Ainda sem facas: abra uma caixa ou compre uma na loja",
           "Pas encore de couteaux : ouvrez une caisse ou achetez-en un dans la boutique",
           "Noch keine Messer: öffne eine Kiste oder kaufe eins im Laden",
           "لا توجد سكاكين بعد: افتح صندوقًا أو اشترِ سكينًا من المتجر",
           "Henüz bıçak yok: bir kasa açın ya da mağazadan satın alın"}}},
        {"emptyGrade",
         {Rule::Player,
          {"No knife of this grade yet", "Пока нет ножей этого качества", "还没有这个等级的刀",
           "아직 이 등급의 칼이 없습니다", "このグレードのナイフはまだありません",
           "Aún no hay cuchillos de este grado", "Ainda sem facas deste grau",
           "Pas encore de couteau de cette qualité", "Noch keine Messer dieser Stufe",
           "لا توجد سكاكين من هذه الدرجة بعد", "Henüz bu dereceden bıçak yok"}}},
        {"emptySearch",
         {Rule::Player,
          {"No knife matches the search", "Ни один нож не подходит под поиск", "没有符合搜索的刀",
           "검색과 일치하는 칼이 없습니다", "検索に一致するナイフはありません",
           "Ningún cuchillo coincide con la búsqueda", "Nenhuma faca corresponde à pesquisa",
           "Aucun couteau ne correspond à la recherche", "Kein Messer passt zur Suche",
           "لا توجد سكين تطابق البحث", "Aramayla eşleşen bıçak yok"}}},
        {"priceCaption",
         {Rule::Player,
          {"Price", "Цена", "价格", "가격", "価格", "Precio", "Preço", "Prix", "Preis", "السعر", "Fiyat"}}},
        {"sellsFor",
         {Rule::Player,
          {"Sells for", "Продажа за", "售出价", "판매가", "売値", "Se vende por", "Vende por", "Se vend",
           "Verkauf für", "يُباع مقابل", "Satış fiyatı"}}},
        {"sortCaption",
         {Rule::Player,
          {"Sort:", "Порядок:", "排序：",
           "정렬:", "並べ替え:", "Ordenar:", "Ordenar:", "Trier :", "Sortieren:", "ترتيب:", "Sırala:"}}},
        {"chooseHint",
         {Rule::Player,
          {"Tap knives to choose them", "Нажимайте на ножи, чтобы выбрать их", "点击刀具进行选择",
           "칼을 눌러 선택하세요", "ナイフをタップして選びましょう", "Toca los cuchillos para elegirlos",
           "Toque nas facas para escolhê-las", "Touchez les couteaux pour les choisir",
           "Tippe Messer an, um sie auszuwählen", "اضغط على السكاكين لاختيارها",
           "Seçmek için bıçaklara dokunun"}}},
        {"emptyContract",
         {Rule::Player,
          {"Collect ten knives of one grade below Arcane to trade them here",
           "Соберите десять ножей одного качества ниже тайного, чтобы обменять их здесь",
           "收集十把同一等级（低于奥秘）的刀即可在此交换",
           "신비 등급 미만의 같은 등급 칼 10개를 모아 여기서 교환하세요",
           "アルカナ未満の同じグレードのナイフを10本集めてここで交換しましょう",
           "Reúne diez cuchillos de un mismo grado por debajo de Arcano para cambiarlos aquí",
           "Junte dez facas de um mesmo grau abaixo de Arcano para trocá-las aqui",
           "Réunissez dix couteaux d'une même qualité sous Arcane pour les échanger ici",
           "Sammle zehn Messer einer Stufe unter Arkan, um sie hier zu tauschen",
           "اجمع عشر سكاكين من درجة واحدة أقل من غامض لتبادلها هنا",
           "Burada takas etmek için Gizemli altındaki aynı dereceden on bıçak toplayın"}}},
    };
    // Handing out a reference avoids copying the table for each lookup; it stays valid because the
    // map is static.
    return texts;
}

} // namespace

// An unknown key gives an empty text and no error, so a misspelt key shows as a blank caption:
// "openAgain" is found, "openagain" is not.
std::string LiveText(const platform::Engine& engine, const std::string& key) {
    const auto found = LiveTexts().find(key);
    // Both calls return the same map, which the comparison of the iterator with end() relies on.
    // The result is a snapshot: it does not follow a later change of language, so the caller has
    // to ask again.
    return found == LiveTexts().end() ? std::string() : Say(engine, found->second);
}

} // namespace localisation

// Makes the three public fields reachable by name; the remembered language_, key_ and shown_ stay
// out, since they are only Update's notes on its last write.
void LiveCaption::Describe(platform::ClassBuilder<LiveCaption>& c) {
    c.Field("key", &LiveCaption::key).Field("emptyOf", &LiveCaption::emptyOf);
    c.Field("alsoEmpty", &LiveCaption::alsoEmpty);
}

// Works out the wanted state in full on every call and then compares it, so nobody has to tell the
// caption that a list, its key or the language has changed.
void LiveCaption::Update() {
    const int language = static_cast<int>(localisation::PlayerLanguage(prefs(), device()));
    // Without a list to watch the caption is shown. With lists, the first shown child settles it,
    // and nothing later in the loop sets it back to true.
    bool shown = true;
    // Both references may be null and are then skipped. Example: emptyOf holds three inactive
    // children and alsoEmpty one active one, so shown becomes false; with that one inactive too,
    // or with no children at all, it stays true.
    for (const platform::GameObject* list : {emptyOf.get(), alsoEmpty.get()})
        if (list)
            for (const auto& child : list->children())
                if (child->activeSelf()) shown = false;
    // language_ starts at -1, which is no language's number, so the first call gets past this line
    // and writes. After that the Text is left alone while nothing differs, so a text put there by
    // other code stays until the language, the key or the visibility changes.
    if (language == language_ && shown == shown_ && key == key_) return;
    // Noted before the Text is looked for, so an object without one does not repeat the search on
    // each call.
    language_ = language;
    key_ = key;
    shown_ = shown;
    // Hiding means an empty text and not an inactive object: nothing is switched off here, and the
    // same component brings the caption back when the last shown child goes.
    if (auto* text = gameObject().GetComponent<platform::Text>())
        text->text = shown ? localisation::LiveText(engine(), key) : std::string();
}
