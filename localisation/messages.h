// Every message the game builds in code, with its texts in the languages it has. A message missing a
// language is shown in English. Add new messages here, in the order of the areas that show them.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "localisation/language.h"
#include "platform/scene.h"

namespace localisation {

// Which language a message is shown in.
enum class Rule {
    // A stored "German" gives German whatever the device says; with no known name stored, a French
    // device gives French and a device in a language outside the eleven gives English.
    Player,           // the language rule (PlayerLanguage)
    // Only texts[0] and texts[1] are read under this rule, so adding a translation also means
    // changing the message's rule. A player with "German" stored sees Russian on a Russian device
    // and English on any other.
    RussianOrEnglish, // the shorter rule of the Russian-and-English messages
    // Parts from Player when no known name is stored: a German device then gives English, not
    // German. A stored "German" still gives German.
    StoredOrRussian,  // the stored language when it is one of the eleven, else Russian on a Russian device
};

// Texts in the order of Language; nullptr where the message has no text in that language.
using Texts = std::array<const char*, languageCount>;

// Holds pointers and owns nothing: the literals last as long as the program, so a Message can be
// copied or pointed to without care for their lifetime. The rule travels with the texts, which is
// why Say needs only the message and the engine.
struct Message {
    Rule rule;
    // Indexed by Language, so German is texts[8]. A list that stops early leaves the rest null,
    // and a gap before a later language has to be written as nullptr to keep the places after it.
    Texts texts;

    // Being consteval, it runs in the compiler or not at all: text pointers must be compile-time
    // constants such as literals, so a string built at run time cannot become a message. There is
    // no default constructor either, so an array of Message needs a row for each element.
    consteval Message(Rule r, Texts t) : rule(r), texts(t) {
        // A throw reached during constant evaluation stops the build, so this is a compile error
        // and not an exception. TextIn depends on it, since it turns texts[0] into a string
        // without a check. Only null is refused; "" would pass.
        if (!t[0]) throw "every message needs its English text";
    }
};

// The text of a message for the player, by its rule.
std::string Say(const platform::Engine& engine, const Message& message);
// Its text in one language, falling back to English.
std::string TextIn(const Message& message, Language language);
// A text with "%1", "%2", ... in it, the values put in their places: the word order is the language's.
std::string Fill(std::string text, std::initializer_list<std::string> values);

namespace messages {

// ---- Case drop and inventory card ----
// Between a sold knife's name and the coins paid.
inline constexpr Message soldFor{Rule::Player,
                                 {" has sold for ", " продан за ", " 成功售罄 ", " 성공적으로 판매 된 ",
                                  " 販売に成功しました ", " vendido por ", " vendido por ", " vendu pour ",
                                  " verkauft für ", " بيع مقابل ", " satıldı, fiyatı "}};
// A bare word without marks, ready as Say returns it. sellChosen is the form with count and price
// and has to go through Fill first.
inline constexpr Message sellLabel{
    Rule::Player,
    {"Sell", "Продать", "出售", "판매", "売る", "Vender", "Vender", "Vendre", "Verkaufen", "بيع", "Sat"}};
// Not interchangeable with cancelLabel: in each language the two are different words, "Schließen"
// here and "Abbrechen" there in German.
inline constexpr Message closeLabel{Rule::Player,
                                    {"Close", "Закрыть", "关闭", "닫기", "閉じる", "Cerrar", "Fechar",
                                     "Fermer", "Schließen", "إغلاق", "Kapat"}};

// ---- Inventory tools ----
// The sort menu's entries, in the order of its numbers.
inline constexpr Message sortAcquired{Rule::Player,
                                      {"Acquired", "По получению", "按获得顺序", "획득순", "入手順",
                                       "Por obtención", "Por obtenção", "Par obtention", "Nach Erhalt",
                                       "حسب الحصول", "Alınış sırası"}};
// Outside English the text says "by value" (Russian "По стоимости"), so it fits a sort entry and
// not a plain label beside a value. A new sort entry needs the same form.
inline constexpr Message sortValue{Rule::Player,
                                   {"Value", "По стоимости", "按价值", "가치순", "価値順", "Por valor",
                                    "Por valor", "Par valeur", "Nach Wert", "حسب القيمة", "Değere göre"}};
inline constexpr Message sortGrade{Rule::Player,
                                   {"Grade", "По качеству", "按等级", "등급순", "グレード順", "Por grado",
                                    "Por grau", "Par qualité", "Nach Stufe", "حسب الدرجة", "Dereceye göre"}};
inline constexpr Message sortName{Rule::Player,
                                  {"Name", "По названию", "按名称", "이름순", "名前順", "Por nombre",
                                   "Por nome", "Par nom", "Nach Name", "حسب الاسم", "İsme göre"}};
// The position is the sort number: 0 acquired, 1 value, 2 grade, 3 name. Swapping two entries
// changes what an existing number says. Pointers avoid copying the texts and need the messages
// declared above; a fifth entry needs the 4 raised with it, and a size raised alone would leave a
// null pointer at the end.
inline constexpr std::array<const Message*, 4> sortOrders{&sortAcquired, &sortValue, &sortGrade, &sortName};
// %1: the prices of every owned knife together.
inline constexpr Message totalValue{
    Rule::Player,
    {"Total value: %1", "Общая стоимость: %1", "总价值：%1", "총 가치: %1", "合計価値: %1", "Valor total: %1",
     "Valor total: %1", "Valeur totale : %1", "Gesamtwert: %1", "القيمة الإجمالية: %1", "Toplam değer: %1"}};
inline constexpr Message selectLabel{Rule::Player,
                                     {"Select", "Выбрать", "选择", "선택", "選択", "Elegir", "Escolher",
                                      "Choisir", "Auswählen", "تحديد", "Seç"}};
inline constexpr Message doneLabel{
    Rule::Player,
    {"Done", "Готово", "完成", "완료", "完了", "Listo", "Pronto", "Terminé", "Fertig", "تم", "Bitti"}};
// %1 knives chosen, %2 the coins they sell for together.
inline constexpr Message sellChosen{Rule::Player,
                                    {"Sell %1 for %2", "Продать %1 за %2", "出售 %1 件，得 %2",
                                     "%1개 판매: %2", "%1本を %2 で売る", "Vender %1 por %2",
                                     "Vender %1 por %2", "Vendre %1 pour %2", "%1 verkaufen für %2",
                                     "بيع %1 مقابل %2", "%1 bıçağı sat: %2"}};
// Values go in as count, then price, whatever the language's order: Fill with 3 and 500 gives
// "Sell the chosen knives (3) for 500?", while Chinese has %2 first and reads "以 500 出售所选的刀（3）？".
// That is why the marks are numbered. Each text needs both marks, as Fill silently drops a value
// that has none.
inline constexpr Message confirmSellChosen{
    Rule::Player,
    {"Sell the chosen knives (%1) for %2?", "Продать выбранные ножи (%1) за %2?",
     "以 %2 出售所选的刀（%1）？", "선택한 칼(%1개)을 %2에 판매할까요?",
     "選んだナイフ（%1本）を %2 で売りますか？", "¿Vender los cuchillos elegidos (%1) por %2?",
     "Vender as facas escolhidas (%1) por %2?", "Vendre les couteaux choisis (%1) pour %2 ?",
     "Die ausgewählten Messer (%1) für %2 verkaufen?", "بيع السكاكين المحددة (%1) مقابل %2؟",
     "Seçilen bıçaklar (%1) %2 karşılığında satılsın mı?"}};
inline constexpr Message cancelLabel{Rule::Player,
                                     {"Cancel", "Отмена", "取消", "취소", "キャンセル", "Cancelar",
                                      "Cancelar", "Annuler", "Abbrechen", "إلغاء", "İptal"}};
// Takes count and price in the order of sellChosen. Where nouns change with number the count
// follows a colon, so "Knives sold: 1, for 250" and "Knives sold: 3, for 750" need one text, and
// Russian with its several plural forms needs no more.
inline constexpr Message soldChosen{
    Rule::Player,
    {"Knives sold: %1, for %2", "Продано ножей: %1, за %2", "已售出 %1 把刀，获得 %2",
     "칼 %1개 판매, %2 획득", "ナイフを %1 本売りました: %2", "Cuchillos vendidos: %1, por %2",
     "Facas vendidas: %1, por %2", "Couteaux vendus : %1, pour %2", "Messer verkauft: %1, für %2",
     "السكاكين المبيعة: %1، مقابل %2", "Satılan bıçak: %1, karşılığı %2"}};
// Promises that not one knife was sold, so it fits only a sale given up before its first knife.
// After a part of the choice has gone, the text would be untrue.
inline constexpr Message choiceChanged{
    Rule::Player,
    {"The chosen knives have changed: nothing was sold", "Выбор изменился: ничего не продано",
     "所选的刀已变化：未出售任何刀", "선택한 칼이 바뀌었습니다: 아무것도 판매되지 않았습니다",
     "選んだナイフが変わりました：何も売れていません",
     "Los cuchillos elegidos han cambiado: no se vendió nada",
     "As facas escolhidas mudaram: nada foi vendido", "Les couteaux choisis ont changé : rien n'a été vendu",
     "Die Auswahl hat sich geändert: nichts wurde verkauft", "تغيّرت السكاكين المحددة: لم يُبع شيء",
     "Seçilen bıçaklar değişti: hiçbir şey satılmadı"}};

// ---- Knife purchase ----
// Between the quantity bought and the coins paid: "Name (2) has bought for 1000".
inline constexpr Message boughtFor{Rule::Player,
                                   {") has bought for ", ") куплен за ", ") 已购买，花费 ", ") 구매 가격 ",
                                    ") 購入価格 ", ") comprado por ", ") comprado por ", ") acheté pour ",
                                    ") gekauft für ", ") تم شراؤه مقابل ", ") satın alındı, fiyat "}};

// ---- Contracts ----
inline constexpr Message contractNoResult{
    Rule::Player,
    {"These knives cannot be exchanged in a contract", "Эти ножи нельзя обменять по контракту",
     "这些刀不能通过合同交换", "이 칼들은 계약으로 교환할 수 없습니다",
     "これらのナイフは契約で交換できません", "Estos cuchillos no se pueden intercambiar en un contrato",
     "Estas facas não podem ser trocadas em um contrato",
     "Ces couteaux ne peuvent pas être échangés dans un contrat",
     "Diese Messer können nicht in einem Vertrag getauscht werden", "لا يمكن تبادل هذه السكاكين في عقد",
     "Bu bıçaklar sözleşmeyle takas edilemez"}};

// ---- Colour roulette ----
inline constexpr Message betNotNumber{
    Rule::Player,
    {"Enter your bet as a whole number of coins", "Введите ставку целым числом монет",
     "请输入整数金币作为赌注", "베팅 금액을 정수 코인으로 입력하세요",
     "賭け金をコインの整数で入力してください", "Introduce tu apuesta como un número entero de monedas",
     "Digite sua aposta como um número inteiro de moedas", "Entrez votre mise en nombre entier de pièces",
     "Gib deinen Einsatz als ganze Zahl an Münzen ein", "أدخل رهانك كعدد صحيح من العملات",
     "Bahsinizi tam sayı olarak girin"}};
// Apart from betNotNumber because -5 is a whole number: that message would ask for what the player
// has already typed.
inline constexpr Message negativeBet{
    Rule::Player,
    {"A bet cannot be negative", "Ставка не может быть отрицательной", "赌注不能为负数",
     "베팅 금액은 음수일 수 없습니다", "賭け金をマイナスにすることはできません",
     "La apuesta no puede ser negativa", "A aposta não pode ser negativa",
     "La mise ne peut pas être négative", "Der Einsatz darf nicht negativ sein",
     "لا يمكن أن يكون الرهان سالبًا", "Bahis negatif olamaz"}};

// The trailing space is part of the text, so the balance is added as it is: "Balance: " and 1500
// give "Balance: 1500". Chinese ends in a full-width colon and needs no space.
inline constexpr Message rouletteBalance{Rule::Player,
                                         {"Balance: ", "Баланс: ", "余额：", "잔액: ", "残高: ", "Saldo: ",
                                          "Saldo: ", "Solde : ", "Guthaben: ", "الرصيد: ", "Bakiye: "}};
// Capitals are written into the texts, so no code has to raise the case; that would need the
// language's rules, as Turkish i becomes İ. Chinese, Korean, Japanese and Arabic have no capitals.
inline constexpr Message rouletteWin{
    Rule::Player,
    {"WIN", "ПОБЕДА", "赢", "승리", "勝ち", "GANAS", "VITÓRIA", "GAGNÉ", "GEWONNEN", "فوز", "KAZANÇ"}};
inline constexpr Message rouletteLose{
    Rule::Player,
    {"LOSE", "ПРОИГРЫШ", "输", "패배", "負け", "PIERDES", "DERROTA", "PERDU", "VERLOREN", "خسارة", "KAYIP"}};
// A third outcome, neither won nor lost. German is 13 characters against 4 in English, so the
// space for the three results has to be measured with it.
inline constexpr Message rouletteDraw{Rule::Player,
                                      {"DRAW", "НИЧЬЯ", "平局", "무승부", "引き分け", "EMPATE", "EMPATE",
                                       "ÉGALITÉ", "UNENTSCHIEDEN", "تعادل", "BERABERE"}};
// Before the cashback's coins on the video button.
inline constexpr Message rouletteCashback{
    Rule::Player,
    {"Watch video Cashback ", "Смотреть видео: кэшбэк ", "观看视频返现 ", "동영상 보고 캐시백 ",
     "動画を見てキャッシュバック ", "Mira un vídeo: reembolso de ", "Assista a um vídeo: reembolso de ",
     "Regardez une vidéo : remboursement de ", "Video ansehen: Cashback ", "شاهد فيديو لاسترداد ",
     "Video izle, geri ödeme "}};

// ---- Ranks and achievements ----
inline constexpr Message rankUp{
    Rule::Player,
    {"Congratulations! Your rank has gone up! ", "Поздравляем! Ваш ранг повысился! ",
     "恭喜！你的等级提升了！ ", "축하합니다! 랭크가 올랐습니다! ", "おめでとう！ランクが上がりました！ ",
     "¡Felicidades! ¡Tu rango ha subido! ", "Parabéns! Sua patente subiu! ",
     "Félicitations! Votre rang a augmenté! ", "Glückwunsch! Dein Rang ist gestiegen! ",
     "تهانينا! لقد ارتفعت رتبتك! ", "Tebrikler! Rütben yükseldi! "}};
// Names the games service and not the network: a player can be online and still see this.
// noConnection is the message for a missing Internet connection.
inline constexpr Message noPlayServices{
    Rule::Player,
    {"No connection to Google Play Services", "Отсутствует подключение к Google Play Services",
     "无法连接到 Google Play 服务", "Google Play 서비스에 연결되지 않았습니다",
     "Google Play 開発者サービスに接続されていません", "Sin conexión con Google Play Services",
     "Sem conexão com o Google Play Services", "Pas de connexion à Google Play Services",
     "Keine Verbindung zu Google Play Services", "لا يوجد اتصال بخدمات Google Play",
     "Google Play Hizmetleri bağlantısı yok"}};

// The ranks list: "{n}" is a number, "{name}" a rank's name.
inline constexpr Message ranksTitle{Rule::Player,
                                    {"Ranks", "Ранги", "等级", "랭크", "ランク", "Rangos", "Patentes",
                                     "Rangs", "Ränge", "الرتب", "Rütbeler"}};
inline constexpr Message allRanks{Rule::Player,
                                  {"All ranks", "Все ранги", "全部等级", "모든 랭크", "全ランク",
                                   "Todos los rangos", "Todas as patentes", "Tous les rangs", "Alle Ränge",
                                   "كل الرتب", "Tüm rütbeler"}};
// The number replaces "{n}": 250 gives "250 XP". Fill knows only %1, %2 and so on and would leave
// the braces standing, so these texts need their marks replaced by other means. French carries its
// "d'" in the text, before a fixed word.
inline constexpr Message experienceToLeave{Rule::Player,
                                           {"{n} XP", "{n} опыта", "{n} 经验", "{n} 경험치", "{n} 経験値",
                                            "{n} de experiencia", "{n} de experiência", "{n} d'expérience",
                                            "{n} Erfahrung", "{n} نقطة خبرة", "{n} deneyim"}};
inline constexpr Message topRank{Rule::Player,
                                 {"Top rank", "Высший ранг", "最高等级", "최고 랭크", "最高ランク",
                                  "Rango máximo", "Patente máxima", "Rang suprême", "Höchster Rang",
                                  "أعلى رتبة", "En yüksek rütbe"}};
// Turkish and Arabic put "your" into the word's ending, "Rütben" and "رتبتك", so the caption
// cannot be pieced together from "your" and a word for rank.
inline constexpr Message yourRank{Rule::Player,
                                  {"Your rank", "Ваш ранг", "你的等级", "내 랭크", "あなたのランク",
                                   "Tu rango", "Sua patente", "Votre rang", "Dein Rang", "رتبتك", "Rütben"}};
// Agrees with the language's word for rank: Spanish "Alcanzado" is masculine for "rango",
// Portuguese "Alcançada" feminine for "patente". Using it for something else would break that.
inline constexpr Message rankReached{Rule::Player,
                                     {"Reached", "Получен", "已达成", "달성", "達成", "Alcanzado",
                                      "Alcançada", "Atteint", "Erreicht", "تم بلوغها", "Ulaşıldı"}};
// The marks carry names because their order changes: English has {n} first, Russian {name}.
// Replace each by its name and not by position; with 120 missing, English becomes "120 XP to
// {name}" and then takes the rank's name. Chinese and Japanese set the name without spaces around
// it, so none should be added.
inline constexpr Message towardsNextRank{
    Rule::Player,
    {"{n} XP to {name}", "До ранга {name}: {n} опыта", "距离{name}还需 {n} 经验", "{name}까지 {n} 경험치",
     "{name}まであと{n}経験値", "{n} de experiencia para {name}", "{n} de experiência para {name}",
     "{n} d'expérience avant {name}", "Noch {n} Erfahrung bis {name}", "{n} نقطة خبرة حتى {name}",
     "{name} için {n} deneyim"}};
// Here {n} is the experience collected so far, while in towardsNextRank it is what is still
// missing. Passing a remainder of 0 would read as "0 XP collected".
inline constexpr Message beyondTopRank{
    Rule::Player,
    {"Top rank reached: {n} XP collected", "Высший ранг: собрано {n} опыта", "已达最高等级：已获得 {n} 经验",
     "최고 랭크 달성: 경험치 {n} 획득", "最高ランク到達: {n}経験値獲得",
     "Rango máximo alcanzado: {n} de experiencia", "Patente máxima alcançada: {n} de experiência",
     "Rang suprême atteint : {n} d'expérience", "Höchster Rang erreicht: {n} Erfahrung gesammelt",
     "تم بلوغ أعلى رتبة: {n} نقطة خبرة", "En yüksek rütbeye ulaşıldı: {n} deneyim"}};
// Not the same as rankReached: Russian "Получена" is feminine for the word for medal, where a rank
// takes "Получен". The two cannot share one message although their English is close.
inline constexpr Message medalReceived{Rule::Player,
                                       {"Received", "Получена", "已获得", "획득", "獲得済み", "Obtenida",
                                        "Obtida", "Obtenue", "Erhalten", "تم الحصول عليها", "Kazanıldı"}};
// Where the leaderboard's games platform is not offered.
inline constexpr Message noLeaderboardHere{
    Rule::Player,
    {"The leaderboard is on the games platform, which this version does not have.",
     "Таблица лидеров есть на игровой платформе, а в этой версии её нет.",
     "排行榜在游戏平台上，本版本没有该平台。", "리더보드는 게임 플랫폼에 있으며 이 버전에는 없습니다.",
     "リーダーボードはゲームプラットフォームにあり、このバージョンにはありません。",
     "La clasificación está en la plataforma de juegos, que esta versión no tiene.",
     "O placar fica na plataforma de jogos, que esta versão não tem.",
     "Le classement est sur la plateforme de jeux, absente de cette version.",
     "Die Bestenliste gibt es auf der Spieleplattform, die diese Version nicht hat.",
     "لوحة المتصدرين على منصة الألعاب، وهي غير موجودة في هذا الإصدار.",
     "Liderlik tablosu oyun platformunda; bu sürümde yok."}};

// ---- Sign-in and account sync ----
// The names shown before the player has one: the device's sign-in default and no name at all.
inline constexpr Message yourName{Rule::Player,
                                  {"Your name", "Ваше имя", "你的名字", "이름", "あなたの名前", "Tu nombre",
                                   "Seu nome", "Votre nom", "Dein Name", "اسمك", "Adın"}};
// Fetched through Say each time, the word follows the language. Kept as a player's name it would
// stay in the language of that moment, and "Игрок" would be shown to an English player.
inline constexpr Message playerName{Rule::Player,
                                    {"Player", "Игрок", "玩家", "플레이어", "プレイヤー", "Jugador",
                                     "Jogador", "Joueur", "Spieler", "لاعب", "Oyuncu"}};
// The backend refused the account's proof: the reply's first word says why.
inline constexpr Message accountOtherDevice{
    Rule::Player,
    {"This account belongs to another device", "Этот аккаунт принадлежит другому устройству",
     "此账户属于另一台设备", "이 계정은 다른 기기의 계정입니다", "このアカウントは別の端末のものです",
     "Esta cuenta pertenece a otro dispositivo", "Esta conta pertence a outro dispositivo",
     "Ce compte appartient à un autre appareil", "Dieses Konto gehört zu einem anderen Gerät",
     "هذا الحساب يخص جهازًا آخر", "Bu hesap başka bir cihaza ait"}};
// Points to the way of signing in, where accountOtherDevice points to the device, so the player
// knows which to change. Neither offers another try, as signInNotVerified does.
inline constexpr Message accountOtherSignIn{
    Rule::Player,
    {"This account belongs to another sign-in", "Этот аккаунт привязан к другому входу",
     "此账户属于另一种登录方式", "이 계정은 다른 로그인에 연결되어 있습니다",
     "このアカウントは別のサインインのものです", "Esta cuenta pertenece a otro inicio de sesión",
     "Esta conta pertence a outro login", "Ce compte appartient à une autre connexion",
     "Dieses Konto gehört zu einer anderen Anmeldung", "هذا الحساب مرتبط بتسجيل دخول آخر",
     "Bu hesap başka bir oturum açmaya ait"}};
// The one refusal of the three that asks for a new sign-in: here the proof was not confirmed,
// which says nothing on who owns the account.
inline constexpr Message signInNotVerified{
    Rule::Player,
    {"The sign-in could not be verified. Please sign in again.",
     "Не удалось подтвердить вход. Пожалуйста, войдите снова.", "无法验证登录，请重新登录。",
     "로그인을 확인할 수 없습니다. 다시 로그인해 주세요.",
     "サインインを確認できませんでした。もう一度サインインしてください。",
     "No se pudo verificar el inicio de sesión. Vuelve a iniciar sesión.",
     "Não foi possível verificar o login. Entre novamente.",
     "La connexion n'a pas pu être vérifiée. Veuillez vous reconnecter.",
     "Die Anmeldung konnte nicht bestätigt werden. Bitte melde dich erneut an.",
     "تعذر التحقق من تسجيل الدخول. يرجى تسجيل الدخول مرة أخرى.",
     "Oturum açma doğrulanamadı. Lütfen tekrar oturum açın."}};
// The sign-in's fetch got no answer, or an answer that was no record.
inline constexpr Message serverUnreachable{
    Rule::Player,
    {"The server cannot be reached. Check your connection and try again.",
     "Сервер недоступен. Проверьте подключение и попробуйте снова.", "无法连接服务器。请检查网络连接后重试。",
     "서버에 연결할 수 없습니다. 연결을 확인하고 다시 시도해 주세요.",
     "サーバーに接続できません。接続を確認して、もう一度お試しください。",
     "No se puede conectar con el servidor. Comprueba tu conexión e inténtalo de nuevo.",
     "Não foi possível conectar ao servidor. Verifique sua conexão e tente novamente.",
     "Le serveur est injoignable. Vérifiez votre connexion et réessayez.",
     "Der Server ist nicht erreichbar. Prüfe deine Verbindung und versuche es erneut.",
     "تعذر الوصول إلى الخادم. تحقق من اتصالك وحاول مرة أخرى.",
     "Sunucuya ulaşılamıyor. Bağlantınızı kontrol edip tekrar deneyin."}};
// For a server that answered and failed. It leaves the connection out, while serverUnreachable
// sends the player to check it.
inline constexpr Message serverTrouble{
    Rule::Player,
    {"The server could not load your progress. Please try again.",
     "Сервер не смог загрузить ваш прогресс. Попробуйте снова.", "服务器无法加载你的进度，请重试。",
     "서버가 진행 상황을 불러오지 못했습니다. 다시 시도해 주세요.",
     "サーバーが進行状況を読み込めませんでした。もう一度お試しください。",
     "El servidor no pudo cargar tu progreso. Inténtalo de nuevo.",
     "O servidor não conseguiu carregar seu progresso. Tente novamente.",
     "Le serveur n'a pas pu charger votre progression. Veuillez réessayer.",
     "Der Server konnte deinen Fortschritt nicht laden. Bitte versuche es erneut.",
     "تعذر على الخادم تحميل تقدمك. يرجى المحاولة مرة أخرى.",
     "Sunucu ilerlemenizi yükleyemedi. Lütfen tekrar deneyin."}};
inline constexpr Message retry{Rule::Player,
                               {"Retry", "Повторить", "重试", "다시 시도", "再試行", "Reintentar",
                                "Tentar novamente", "Réessayer", "Erneut versuchen", "إعادة المحاولة",
                                "Tekrar dene"}};
// An upload the server did not store: the record stays on the device for the next upload.
inline constexpr Message serverCannotSave{
    Rule::Player,
    {"The server cannot save your progress right now. It is kept on this device and sent with the next "
     "save.",
     "Сервер сейчас не может сохранить ваш прогресс. Он хранится на этом устройстве и будет отправлен при "
     "следующем сохранении.",
     "服务器暂时无法保存你的进度。进度保留在此设备上，并会在下次保存时发送。",
     "서버가 지금 진행 상황을 저장할 수 없습니다. 이 기기에 보관되며 다음 저장 때 전송됩니다.",
     "サーバーは現在進行状況を保存できません。この端末に保持され、次の保存時に送信されます。",
     "El servidor no puede guardar tu progreso ahora. Se conserva en este dispositivo y se enviará en el "
     "próximo guardado.",
     "O servidor não pode salvar seu progresso agora. Ele fica neste dispositivo e será enviado no próximo "
     "salvamento.",
     "Le serveur ne peut pas enregistrer votre progression pour le moment. Elle est gardée sur cet appareil "
     "et envoyée à la prochaine sauvegarde.",
     "Der Server kann deinen Fortschritt gerade nicht speichern. Er bleibt auf diesem Gerät und wird beim "
     "nächsten Speichern gesendet.",
     "لا يستطيع الخادم حفظ تقدمك الآن. سيبقى على هذا الجهاز ويُرسل مع الحفظ التالي.",
     "Sunucu şu anda ilerlemenizi kaydedemiyor. Bu cihazda tutulur ve bir sonraki kayıtta gönderilir."}};
// Unlike serverCannotSave, it does not promise that the next save will send the progress. It does
// promise that the progress is kept on the device, so the local record must still be there when
// this is shown.
inline constexpr Message uploadRefused{
    Rule::Player,
    {"The server refused to save this account. Your progress is kept on this device.",
     "Сервер отказался сохранить этот аккаунт. Ваш прогресс хранится на этом устройстве.",
     "服务器拒绝保存此账户。你的进度保留在此设备上。",
     "서버가 이 계정의 저장을 거부했습니다. 진행 상황은 이 기기에 보관됩니다.",
     "サーバーがこのアカウントの保存を拒否しました。進行状況はこの端末に保持されます。",
     "El servidor se negó a guardar esta cuenta. Tu progreso se conserva en este dispositivo.",
     "O servidor recusou salvar esta conta. Seu progresso fica neste dispositivo.",
     "Le serveur a refusé d'enregistrer ce compte. Votre progression est gardée sur cet appareil.",
     "Der Server hat das Speichern dieses Kontos abgelehnt. Dein Fortschritt bleibt auf diesem Gerät.",
     "رفض الخادم حفظ هذا الحساب. يبقى تقدمك على هذا الجهاز.",
     "Sunucu bu hesabı kaydetmeyi reddetti. İlerlemeniz bu cihazda tutulur."}};
// Beside the sign-in buttons when a provider is not offered here.
inline constexpr Message onlyThisDevice{
    Rule::Player,
    {"Sign-in with other accounts is not available here", "Вход через другие аккаунты здесь недоступен",
     "此处无法使用其他账户登录", "여기서는 다른 계정으로 로그인할 수 없습니다",
     "ここでは他のアカウントでサインインできません", "Aquí no se puede iniciar sesión con otras cuentas",
     "Aqui não é possível entrar com outras contas",
     "La connexion avec d'autres comptes n'est pas disponible ici",
     "Die Anmeldung mit anderen Konten ist hier nicht verfügbar", "تسجيل الدخول بحسابات أخرى غير متاح هنا",
     "Diğer hesaplarla oturum açma burada kullanılamıyor"}};

// ---- Main menu ----
inline constexpr Message freeOpenPrefix{
    Rule::StoredOrRussian,
    {"Time to free open: ", "Время до бесплатного открытия: ", "距离免费开启：",
     "무료 열기까지: ", "無料オープンまで: ", "Tiempo para abrir gratis: ", "Tempo para abrir grátis: ",
     "Ouverture gratuite dans : ", "Kostenlos öffnen in: ", "الوقت لفتح الحرة: ", "Serbest açılma zamanı: "}};
// The nine places after Russian stay null and this rule does not reach them, so the English
// fallback in TextIn is not called on.
inline constexpr Message waitForVideo{Rule::RussianOrEnglish,
                                      {"Wait for the video to load", "Подождите пока видео загрузится"}};
inline constexpr Message noConnection{
    Rule::Player,
    {"No connection to Internet", "Отсутствует подключение к Интернету", "没有网络连接",
     "인터넷에 연결되어 있지 않습니다", "インターネットに接続されていません", "Sin conexión a Internet",
     "Sem conexão com a Internet", "Pas de connexion Internet", "Keine Internetverbindung",
     "لا يوجد اتصال بالإنترنت", "İnternet bağlantısı yok"}};

// ---- The page in a browser ----
inline constexpr Message turnPhone{
    Rule::Player,
    {"Turn your phone sideways to play", "Поверните телефон горизонтально", "请将手机横过来",
     "휴대폰을 가로로 돌려 주세요", "スマホを横向きにしてください", "Gira el teléfono en horizontal",
     "Vire o telefone na horizontal", "Tournez votre téléphone à l'horizontale",
     "Drehen Sie Ihr Handy ins Querformat", "أدر هاتفك أفقيًا للعب",
     "Oynamak için telefonunuzu yatay çevirin"}};
// Two texts under Player, unlike the two-text messages with RussianOrEnglish. With "German"
// stored, texts[8] is null and TextIn gives English, even on a Russian device, where the other
// rule would give Russian. Further translations can be added here without touching the rule. The
// text promises the knife for next time, so the drop must be kept before the player leaves.
inline constexpr Message leaveMidRoll{
    Rule::Player,
    {"The case is still rolling. Leave the game? The knife waits for you next time.",
     "Кейс ещё крутится. Выйти из игры? Нож будет ждать вас в следующий раз."}};

// ---- Daily gift ----
inline constexpr Message dailyOf{Rule::Player,
                                 {" of ", " из ", " / ", " / ", " / ", " de ", " de ", " sur ", " von ",
                                  " من ", " / "}}; // between count and total: 3 of 10
// The reward follows at the very end: 500 gives "... and get 500". Korean, Japanese and Turkish
// close with a colon, since the verb would otherwise come after the number.
inline constexpr Message dailyDone{
    Rule::Player,
    {"Congratulations! You completed the task and get ", "Поздравляем! Вы выполнили задание и получаете ",
     "恭喜！你完成了任务，获得 ", "축하합니다! 과제를 완료하여 받습니다: ",
     "おめでとう！タスクを達成して獲得: ", "¡Felicidades! Completaste la tarea y recibes ",
     "Parabéns! Você concluiu a tarefa e recebe ", "Félicitations ! Vous avez terminé la tâche et recevez ",
     "Glückwunsch! Du hast die Aufgabe erfüllt und erhältst ", "تهانينا! لقد أكملت المهمة وتحصل على ",
     "Tebrikler! Görevi tamamladın ve kazandın: "}};

// ---- Promo codes ----
inline constexpr Message promoUnknown{
    Rule::Player,
    {"There is no such promotional code.", "Такого промокода не существует", "没有这样的促销代码。",
     "그런 프로모션 코드가 없습니다.", "そのプロモーションコードは存在しません。",
     "No existe ese código promocional.", "Esse código promocional não existe.",
     "Ce code promotionnel n'existe pas.", "Diesen Aktionscode gibt es nicht.", "لا يوجد رمز ترويجي كهذا.",
     "Böyle bir promosyon kodu yok."}};
// Begins as promoUnknown does and adds the hint on spaces, which helps only when the typed code
// has one at an end; for other codes it would mislead.
inline constexpr Message promoSpaces{
    Rule::Player,
    {"There is no such promotional code. Type it without spaces before or after it.",
     "Такого промокода не существует. Введите его без пробелов в начале и в конце.",
     "没有这样的促销代码。输入时前后不要加空格。",
     "그런 프로모션 코드가 없습니다. 앞뒤 공백 없이 입력하세요.",
     "そのプロモーションコードは存在しません。前後に空白を入れずに入力してください。",
     "No existe ese código promocional. Escríbelo sin espacios antes ni después.",
     "Esse código promocional não existe. Digite-o sem espaços antes ou depois.",
     "Ce code promotionnel n'existe pas. Saisissez-le sans espace avant ni après.",
     "Diesen Aktionscode gibt es nicht. Gib ihn ohne Leerzeichen davor oder danach ein.",
     "لا يوجد رمز ترويجي كهذا. اكتبه بدون مسافات قبله أو بعده.",
     "Böyle bir promosyon kodu yok. Önünde ve arkasında boşluk olmadan yazın."}};
inline constexpr Message promoUsed{
    Rule::Player,
    {"You have already used this promotional code.", "Вы уже использовали данный промокод",
     "你已经使用过这个促销代码。", "이미 사용한 프로모션 코드입니다.",
     "このプロモーションコードはすでに使用済みです。", "Ya has usado este código promocional.",
     "Você já usou este código promocional.", "Vous avez déjà utilisé ce code promotionnel.",
     "Diesen Aktionscode hast du schon eingelöst.", "لقد استخدمت هذا الرمز الترويجي من قبل.",
     "Bu promosyon kodunu zaten kullandın."}};
// Leaves open whether the code is good: it is for a check that gave no verdict. Showing
// promoUnknown instead would make the player give up a code that may work.
inline constexpr Message promoUnchecked{
    Rule::Player,
    {"The promotional code could not be checked. Please try again.",
     "Не удалось проверить промокод. Попробуйте ещё раз.", "无法验证促销代码，请重试。",
     "프로모션 코드를 확인할 수 없습니다. 다시 시도해 주세요.",
     "プロモーションコードを確認できませんでした。もう一度お試しください。",
     "No se pudo comprobar el código promocional. Inténtalo de nuevo.",
     "Não foi possível verificar o código promocional. Tente novamente.",
     "Le code promotionnel n'a pas pu être vérifié. Veuillez réessayer.",
     "Der Aktionscode konnte nicht geprüft werden. Bitte versuche es erneut.",
     "تعذر التحقق من الرمز الترويجي. يرجى المحاولة مرة أخرى.",
     "Promosyon kodu doğrulanamadı. Lütfen tekrar deneyin."}};
// The amount goes straight after the "+ ": 500 gives "+ 500" at the end. Each language keeps that
// plus and space last, so the number needs no sign of its own.
inline constexpr Message promoPaid{
    Rule::Player,
    {"Congratulations! You have successfully used your promotional code! + ",
     "Поздравляем! Вы успешно использовали ваш промокод! + ", "恭喜！促销代码使用成功！+ ",
     "축하합니다! 프로모션 코드를 사용했습니다! + ", "おめでとう！プロモーションコードを使用しました！+ ",
     "¡Felicidades! ¡Has usado tu código promocional! + ", "Parabéns! Você usou seu código promocional! + ",
     "Félicitations ! Votre code promotionnel a été utilisé ! + ",
     "Glückwunsch! Dein Aktionscode wurde eingelöst! + ", "تهانينا! لقد استخدمت رمزك الترويجي بنجاح! + ",
     "Tebrikler! Promosyon kodunu başarıyla kullandın! + "}};

// ---- Fortune wheel ----
inline constexpr Message fortuneLess3{
    Rule::RussianOrEnglish,
    {"The next chance is less than 3 hours away", "До следующего шанса осталось менее 3 часов"}};
// The three limits overlap: with 90 minutes left, "less than 3 hours" and "less than 2 hours" are
// both true, and this narrower one tells more. The smallest limit that holds is the one to show.
inline constexpr Message fortuneLess2{
    Rule::RussianOrEnglish,
    {"The next chance is less than 2 hours away", "До следующего шанса осталось менее 2 часов"}};
// The number is written out and not a mark because its noun changes with it: "1 hour" against "2
// hours", "часа" against "часов".
inline constexpr Message fortuneLess1{
    Rule::RussianOrEnglish,
    {"The next chance is less than 1 hour away", "До следующего шанса осталось менее 1 часа"}};
inline constexpr Message fortuneOffered{
    Rule::RussianOrEnglish, {"You can use the wheel of fortune", "Вы можете использовать колесо фортуны"}};
// The Russian differs from waitForVideo by a comma, the English not at all; they are separate
// objects, so an edit to one leaves the other as it was.
inline constexpr Message fortuneWaitVideo{Rule::RussianOrEnglish,
                                          {"Wait for the video to load", "Подождите, пока видео загрузится"}};
// The prize is part of both texts, with a space between the thousands. Fill would find no mark
// here, so a different prize means editing both languages by hand.
inline constexpr Message fortuneWon{Rule::RussianOrEnglish, {"You won 1 000", "Вы выиграли 1 000"}};

// ---- Localisation ----
inline constexpr Message notEnoughCoins{
    Rule::Player,
    {"You have not enough coins!", "У вас нехватает монет!", "你没有足够的硬币！",
     "당신은 동전이 충분하지 않습니다!", "あなたは十分なコインがありません！",
     "¡No tienes suficientes monedas!", "Você não tem moedas suficientes!",
     "Vous n'avez pas assez de pièces!", "Sie haben nicht genug Münzen!", "ليس لديك ما يكفي من العملات!",
     "Yeterli para yok!"}};

} // namespace messages

} // namespace localisation
