// The texts of the History screen and of the honest luck in the profile. Order of every row: English,
// Russian, Chinese, Korean, Japanese, Spanish, Portuguese, French, German, Arabic, Turkish.
#pragma once

#include "localisation/messages.h"

namespace localisation::messages {

inline constexpr Message historyTitle{Rule::Player,
                                      {"History", "История", "历史", "기록", "履歴", "Historial", "Histórico",
                                       "Historique", "Verlauf", "السجل", "Geçmiş"}};
// Only the commas keep the languages apart, since C++ joins neighbouring literals. With the comma
// after the English line gone, English would run on into Russian, each later language would move
// up one place and Turkish would be left null, which TextIn answers in English. It would still
// compile.
inline constexpr Message historyEmpty{
    Rule::Player,
    {"Nothing here yet: open a case, sign a contract or spin a wheel",
     "Здесь пока пусто: откройте кейс, заключите контракт или крутите колесо",
     "这里还没有记录：打开箱子、签订合同或转动转盘",
     "아직 기록이 없습니다: 상자를 열거나 계약하거나 룰렛을 돌리세요",
     "まだ記録がありません：ケースを開けるか、契約するか、ホイールを回しましょう",
     "Aún no hay nada: abre una caja, firma un contrato o gira una rueda",
     "Ainda não há nada: abra uma caixa, faça um contrato ou gire uma roda",
     "Rien pour l'instant : ouvrez une caisse, signez un contrat ou tournez une roue",
     "Noch nichts hier: Öffne eine Kiste, schließe einen Vertrag oder dreh ein Rad",
     "لا شيء هنا بعد: افتح صندوقًا أو أبرم عقدًا أو أدر عجلة",
     "Henüz bir şey yok: bir kasa aç, sözleşme yap ya da çark çevir"}};
// Spanish and Portuguese share "Guardado", yet both entries are needed: dropping one would hand
// Portuguese readers the French text.
inline constexpr Message historyKept{Rule::Player,
                                     {"Kept", "Оставлен", "已保留", "보관함", "保管", "Guardado", "Guardado",
                                      "Gardé", "Behalten", "محتفظ به", "Saklandı"}};
// The Russian form is masculine, agreeing with the word for knife, so it does not fit a feminine
// noun.
inline constexpr Message historySold{Rule::Player,
                                     {"Sold", "Продан", "已出售", "판매함", "売却", "Vendido", "Vendido",
                                      "Vendu", "Verkauft", "مُباع", "Satıldı"}};
// historyEmpty uses this same word in all eleven languages, so a new wording here has to be
// carried over there.
inline constexpr Message historyContract{Rule::Player,
                                         {"Contract", "Контракт", "合同", "계약", "契約", "Contrato",
                                          "Contrato", "Contrat", "Vertrag", "عقد", "Sözleşme"}};
inline constexpr Message historyRoulette{
    Rule::Player,
    {"Colour roulette", "Цветная рулетка", "颜色轮盘", "컬러 룰렛", "カラールーレット", "Ruleta de colores",
     "Roleta de cores", "Roulette des couleurs", "Farbroulette", "روليت الألوان", "Renk ruleti"}};
inline constexpr Message historyWheel{Rule::Player,
                                      {"Fortune wheel", "Колесо фортуны", "幸运转盘", "행운의 바퀴",
                                       "幸運のホイール", "Rueda de la fortuna", "Roda da fortuna",
                                       "Roue de la fortune", "Glücksrad", "عجلة الحظ", "Şans çarkı"}};

inline constexpr Message luckTitle{Rule::Player,
                                   {"Honest luck", "Честная удача", "真实运气", "정직한 운", "本当の運",
                                    "Suerte real", "Sorte real", "Chance réelle", "Ehrliches Glück",
                                    "الحظ الحقيقي", "Gerçek şans"}};
// Several texts are split over lines and joined by the compiler, so a space has to be kept inside
// the quotes at a break between words: without the one after "against" English would read
// "againstthe". Japanese needs none, and its pieces "こ" and "こで" join to "ここで".
inline constexpr Message luckEmpty{
    Rule::Player,
    {"You have not opened a case yet. Open one, and here you will see what your drops are worth against "
     "the average return the case shows.",
     "Вы ещё не открыли ни одного кейса. Откройте кейс, и здесь вы увидите, сколько стоят ваши выпадения "
     "по сравнению со средним возвратом, который показывает кейс.",
     "你还没有打开过箱子。打开一个，这里会显示你的掉落价值与箱子显示的平均回报的对比。",
     "아직 상자를 열지 않았습니다. 상자를 열면 드롭의 가치를 상자에 표시된 평균 수익과 비교해 여기서 볼 수 "
     "있습니다.",
     "まだケースを開けていません。ケースを開けると、ドロップの価値をケースに表示される平均リターンと比べてこ"
     "こで"
     "確かめられます。",
     "Aún no has abierto ninguna caja. Abre una y aquí verás cuánto valen tus premios frente al retorno "
     "medio "
     "que muestra la caja.",
     "Você ainda não abriu nenhuma caixa. Abra uma e veja aqui quanto valem seus prêmios frente ao retorno "
     "médio que a caixa mostra.",
     "Vous n'avez encore ouvert aucune caisse. Ouvrez-en une et vous verrez ici ce que valent vos gains face "
     "au retour moyen qu'affiche la caisse.",
     "Du hast noch keine Kiste geöffnet. Öffne eine, und hier siehst du, was deine Funde gegenüber dem "
     "durchschnittlichen Ertrag der Kiste wert sind.",
     "لم تفتح أي صندوق بعد. افتح صندوقًا وسترى هنا قيمة ما تحصل عليه مقارنة بمتوسط العائد الذي يعرضه الصندوق.",
     "Henüz hiç kasa açmadın. Bir tane aç, düşenlerin değerini kasanın gösterdiği ortalama getiriyle burada "
     "karşılaştır."}};
// The verb form asks for an action, which sets it apart from luckTimes: Russian "Открыть" here,
// "Открыто" there.
inline constexpr Message luckGoOpen{Rule::Player,
                                    {"Open a case", "Открыть кейс", "打开箱子", "상자 열기", "ケースを開ける",
                                     "Abrir una caja", "Abrir uma caixa", "Ouvrir une caisse", "Kiste öffnen",
                                     "افتح صندوقًا", "Kasa aç"}};
// Ends ready for a number: 12 added straight after gives "Cases opened: 12". The Chinese text has
// no space because its full-width colon brings its own gap, so code that adds a space of its own
// would double it in the other ten.
inline constexpr Message luckOpened{
    Rule::Player,
    {"Cases opened: ", "Открыто кейсов: ", "已开箱子：",
     "연 상자: ", "開けたケース: ", "Cajas abiertas: ", "Caixas abertas: ", "Caisses ouvertes : ",
     "Geöffnete Kisten: ", "الصناديق المفتوحة: ", "Açılan kasalar: "}};
// Russian, German and Turkish do not name coins here, so a unit the player must see has to come
// with the number.
inline constexpr Message luckSpent{
    Rule::Player,
    {"Coins spent on cases: ", "Потрачено на кейсы: ", "开箱花费的金币：",
     "상자에 쓴 코인: ", "ケースに使ったコイン: ", "Monedas gastadas en cajas: ", "Moedas gastas em caixas: ",
     "Pièces dépensées en caisses : ", "Für Kisten ausgegeben: ", "العملات المنفقة على الصناديق: ",
     "Kasalara harcanan: "}};
inline constexpr Message luckReturned{
    Rule::Player,
    {"What your drops are worth: ", "Стоимость ваших выпадений: ", "你的掉落价值：",
     "드롭의 가치: ", "ドロップの価値: ", "Lo que valen tus premios: ", "Quanto valem seus prêmios: ",
     "Valeur de vos gains : ", "Wert deiner Funde: ", "قيمة ما حصلت عليه: ", "Düşenlerin değeri: "}};
// The term matches the column head luckAverage, which has no colon. Change one alone and the
// summary and the table name the same measure differently.
inline constexpr Message luckExpected{
    Rule::Player,
    {"The cases' average return: ", "Средний возврат этих кейсов: ", "这些箱子的平均回报：",
     "상자들의 평균 수익: ", "ケースの平均リターン: ", "Retorno medio de las cajas: ",
     "Retorno médio das caixas: ", "Retour moyen des caisses : ", "Durchschnittlicher Ertrag der Kisten: ",
     "متوسط عائد الصناديق: ", "Kasaların ortalama getirisi: "}};
// The wording measures a drop against its own case's average, so the figure that follows is a
// count of drops and not a coin amount.
inline constexpr Message luckBeaten{
    Rule::Player,
    {"Drops above their case's average return: ", "Выпадения дороже среднего возврата кейса: ",
     "高于箱子平均回报的掉落：", "상자 평균 수익보다 높은 드롭: ", "平均リターンを上回ったドロップ: ",
     "Premios por encima del retorno medio: ", "Prêmios acima do retorno médio: ",
     "Gains au-dessus du retour moyen : ", "Funde über dem Durchschnitt: ", "ما فاق متوسط عائد صندوقه: ",
     "Ortalama getirinin üstündekiler: "}};
// French sets a space before the colon as well as after it, as its typography asks; trimming the
// text would lose the gap before the value.
inline constexpr Message luckBest{
    Rule::Player,
    {"Best drop: ", "Лучшее выпадение: ", "最佳掉落：", "최고의 드롭: ", "最高のドロップ: ", "Mejor premio: ",
     "Melhor prêmio: ", "Meilleur gain : ", "Bester Fund: ", "أفضل ما حصلت عليه: ", "En iyi düşen: "}};
// The per-case table's column heads.
inline constexpr Message luckCase{
    Rule::Player,
    {"Case", "Кейс", "箱子", "상자", "ケース", "Caja", "Caixa", "Caisse", "Kiste", "الصندوق", "Kasa"}};
// This head and those below stand alone, without colon or space. Spanish "Abiertas" and French
// "Ouvertes" are feminine plural to agree with the word for cases.
inline constexpr Message luckTimes{Rule::Player,
                                   {"Opened", "Открыто", "开启", "열기", "開封", "Abiertas", "Abertas",
                                    "Ouvertes", "Geöffnet", "فُتح", "Açılan"}};
// Shorter than luckSpent because the column head luckCase already says what the money went on.
inline constexpr Message luckCost{Rule::Player,
                                  {"Spent", "Потрачено", "花费", "사용", "支出", "Gastado", "Gasto",
                                   "Dépensé", "Ausgegeben", "المنفق", "Harcanan"}};
inline constexpr Message luckWorth{
    Rule::Player,
    {"Worth", "Стоимость", "价值", "가치", "価値", "Valor", "Valor", "Valeur", "Wert", "القيمة", "Değer"}};
// German is the longest of the five heads, 25 characters against 14 in English, so a column fitted
// to the English would be too narrow.
inline constexpr Message luckAverage{Rule::Player,
                                     {"Average return", "Средний возврат", "平均回报", "평균 수익",
                                      "平均リターン", "Retorno medio", "Retorno médio", "Retour moyen",
                                      "Durchschnittlicher Ertrag", "متوسط العائد", "Ortalama getiri"}};

} // namespace localisation::messages
