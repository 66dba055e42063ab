// The texts of the backup screen: saving the progress to a file, loading it again, and moving a device
// account to another device with a one-time code. Order of every row: English, Russian, Chinese, Korean,
// Japanese, Spanish, Portuguese, French, German, Arabic, Turkish.
#pragma once

#include "localisation/messages.h"

namespace localisation::messages {

// ---- Captions ----
inline constexpr Message backupButton{Rule::Player,
                                      {"Backup", "Резервная копия", "备份", "백업", "バックアップ",
                                       "Copia de seguridad", "Backup", "Sauvegarde", "Sicherung",
                                       "نسخة احتياطية", "Yedek"}};
// Names both parts of the screen, the backup and the move, where backupButton has only the first.
// Nothing in a row names a language; the place alone does. A text left out in the middle moves the
// later ones up: without the Korean text the Japanese one would stand in the Korean place.
inline constexpr Message backupTitle{
    Rule::Player,
    {"Backup and moving", "Резервная копия и перенос", "备份与转移", "백업 및 이동", "バックアップと引っ越し",
     "Copia de seguridad y traslado", "Backup e transferência", "Sauvegarde et transfert",
     "Sicherung und Umzug", "النسخ الاحتياطي والنقل", "Yedekleme ve taşıma"}};
// Names the act only. The outcome has texts of its own: backupSavedTo with a path,
// backupDownloaded without one, and backupNotSaved with a reason.
inline constexpr Message saveToFile{Rule::Player,
                                    {"Save to file", "Сохранить в файл", "保存到文件", "파일로 저장",
                                     "ファイルに保存", "Guardar en archivo", "Salvar em arquivo",
                                     "Enregistrer dans un fichier", "In Datei speichern", "حفظ في ملف",
                                     "Dosyaya kaydet"}};
// The counterpart of saveToFile. Loading can end in more ways than saving, and each has its text:
// not readable, foreign, damaged, to be confirmed, loaded, not ready, or held up by a won knife.
inline constexpr Message loadFromFile{Rule::Player,
                                      {"Load from file", "Загрузить из файла", "从文件加载",
                                       "파일에서 불러오기", "ファイルから読み込む", "Cargar desde archivo",
                                       "Carregar de arquivo", "Charger depuis un fichier", "Aus Datei laden",
                                       "تحميل من ملف", "Dosyadan yükle"}};
// Ends in a colon with no space after it, so it suits a label of its own. Joined straight to a
// name it would read "File:backup"; a text meant for joining, such as backupSavedTo, brings its
// own space.
inline constexpr Message backupFileCaption{Rule::Player,
                                           {"File:", "Файл:", "文件：", "파일:", "ファイル:", "Archivo:",
                                            "Arquivo:", "Fichier :", "Datei:", "الملف:", "Dosya:"}};
// Speaks from the device that gives the account away; moveHere speaks from the one that takes it
// in. Each language keeps the two directions apart, so a new wording must not fit both.
inline constexpr Message moveToDevice{Rule::Player,
                                      {"Move to another device", "Перенести на другое устройство",
                                       "转移到其他设备", "다른 기기로 이동", "別の端末に移す",
                                       "Pasar a otro dispositivo", "Passar para outro dispositivo",
                                       "Transférer vers un autre appareil", "Auf ein anderes Gerät umziehen",
                                       "النقل إلى جهاز آخر", "Başka bir cihaza taşı"}};
// Read on the receiving device: the code comes from the other one, where moveCodeHint tells the
// player to type it on the new device. Like backupFileCaption it ends in a colon without a space.
inline constexpr Message moveCodeCaption{
    Rule::Player,
    {"Code from your other device:", "Код с другого устройства:", "来自另一台设备的代码：",
     "다른 기기에서 받은 코드:", "もう一方の端末のコード:", "Código de tu otro dispositivo:",
     "Código do seu outro dispositivo:", "Code de votre autre appareil :", "Code von deinem anderen Gerät:",
     "الرمز من جهازك الآخر:", "Diğer cihazınızdaki kod:"}};
// Names only the act; that the progress on this device gets replaced is said by moveConfirm, so
// the two must keep the same meaning.
inline constexpr Message moveHere{Rule::Player,
                                  {"Move here", "Перенести сюда", "转移到这里", "여기로 이동", "ここに移す",
                                   "Traer aquí", "Trazer para cá", "Transférer ici", "Hierher holen",
                                   "انقل إلى هنا", "Buraya taşı"}};
// On the sign-in screen: a code from another device is a way in.
inline constexpr Message haveMoveCode{
    Rule::Player,
    {"I have a move code", "У меня есть код переноса", "我有转移代码", "이동 코드가 있어요",
     "引っ越しコードを持っている", "Tengo un código de traslado", "Tenho um código de transferência",
     "J'ai un code de transfert", "Ich habe einen Umzugscode", "لدي رمز نقل", "Taşıma kodum var"}};
// Fits a question such as backupConfirm or moveConfirm, both worded so that yes means replace and
// no means leave as it is. A new question answered with these two needs the same sense.
inline constexpr Message yes{Rule::Player,
                             {"Yes", "Да", "是", "예", "はい", "Sí", "Sim", "Oui", "Ja", "نعم", "Evet"}};
// The refusal to go with yes. English and Spanish have the same spelling, but each still fills its
// own place in the row.
inline constexpr Message no{
    Rule::Player, {"No", "Нет", "否", "아니요", "いいえ", "No", "Não", "Non", "Nein", "لا", "Hayır"}};

// ---- Saving and loading ----
// Before the path the backup was written to.
inline constexpr Message backupSavedTo{
    Rule::Player,
    {"Saved to ", "Сохранено в ", "已保存到 ", "저장 위치: ", "保存先: ", "Guardado en ", "Salvo em ",
     "Enregistré dans ", "Gespeichert in ", "تم الحفظ في ", "Kaydedildi: "}};
// A whole sentence to be shown as it stands, while backupSavedTo is the start of one and needs a
// path after it. It names no place, so it fits a backup whose final path is not known.
inline constexpr Message backupDownloaded{
    Rule::Player,
    {"The backup is downloaded", "Резервная копия скачана", "备份已下载", "백업을 다운로드했습니다",
     "バックアップをダウンロードしました", "La copia de seguridad se ha descargado", "O backup foi baixado",
     "La sauvegarde est téléchargée", "Die Sicherung wurde heruntergeladen", "تم تنزيل النسخة الاحتياطية",
     "Yedek indirildi"}};
// Before the system's reason.
inline constexpr Message backupNotSaved{
    Rule::Player,
    {"The backup could not be saved: ", "Не удалось сохранить резервную копию: ", "无法保存备份：",
     "백업을 저장할 수 없습니다: ", "バックアップを保存できませんでした: ",
     "No se pudo guardar la copia de seguridad: ", "Não foi possível salvar o backup: ",
     "La sauvegarde n'a pas pu être enregistrée : ", "Die Sicherung konnte nicht gespeichert werden: ",
     "تعذر حفظ النسخة الاحتياطية: ", "Yedek kaydedilemedi: "}};
// Every row ends by saying that nothing was changed. That holds only if the file is examined
// before any progress is replaced, so the text does not fit a failure halfway through loading.
inline constexpr Message backupUnreadable{
    Rule::Player,
    {"The file cannot be read. Nothing was changed.", "Не удаётся прочитать файл. Ничего не изменено.",
     "无法读取该文件。没有任何更改。", "파일을 읽을 수 없습니다. 아무것도 바뀌지 않았습니다.",
     "ファイルを読み込めません。何も変更されていません。", "No se puede leer el archivo. No se cambió nada.",
     "Não é possível ler o arquivo. Nada foi alterado.", "Le fichier est illisible. Rien n'a été modifié.",
     "Die Datei kann nicht gelesen werden. Nichts wurde geändert.", "تعذرت قراءة الملف. لم يتغير شيء.",
     "Dosya okunamıyor. Hiçbir şey değişmedi."}};
// For a file that can be read but is something else, which sets it apart from backupUnreadable.
// The name stays in Latin letters in every row, so it looks the same in all languages.
inline constexpr Message backupForeign{Rule::Player,
                                       {"This is not a knifecase backup. Nothing was changed.",
                                        "Это не резервная копия knifecase. Ничего не изменено.",
                                        "这不是 knifecase 备份。没有任何更改。",
                                        "knifecase 백업 파일이 아닙니다. 아무것도 바뀌지 않았습니다.",
                                        "knifecase のバックアップではありません。何も変更されていません。",
                                        "Esto no es una copia de seguridad de knifecase. No se cambió nada.",
                                        "Isto não é um backup do knifecase. Nada foi alterado.",
                                        "Ce n'est pas une sauvegarde knifecase. Rien n'a été modifié.",
                                        "Das ist keine knifecase-Sicherung. Nichts wurde geändert.",
                                        "هذه ليست نسخة احتياطية من knifecase. لم يتغير شيء.",
                                        "Bu bir knifecase yedeği değil. Hiçbir şey değişmedi."}};
// The narrowest of the three refusals: the file was read and is a backup, but its contents do not
// agree with the checksum. The texts thus fit an order of checks, first readable, then the right
// kind, then intact, and all three promise that the progress is as before.
inline constexpr Message backupDamaged{
    Rule::Player,
    {"This backup is damaged: its checksum does not match. Nothing was changed.",
     "Резервная копия повреждена: контрольная сумма не совпадает. Ничего не изменено.",
     "此备份已损坏：校验和不匹配。没有任何更改。",
     "백업이 손상되었습니다: 체크섬이 일치하지 않습니다. 아무것도 바뀌지 않았습니다.",
     "バックアップが壊れています: チェックサムが一致しません。何も変更されていません。",
     "La copia de seguridad está dañada: la suma de control no coincide. No se cambió nada.",
     "O backup está danificado: a soma de verificação não confere. Nada foi alterado.",
     "La sauvegarde est endommagée : la somme de contrôle ne correspond pas. Rien n'a été modifié.",
     "Die Sicherung ist beschädigt: Die Prüfsumme stimmt nicht. Nichts wurde geändert.",
     "النسخة الاحتياطية تالفة: المجموع الاختباري غير مطابق. لم يتغير شيء.",
     "Yedek bozuk: sağlama toplamı uyuşmuyor. Hiçbir şey değişmedi."}};
// Before the number of coins, then backupConfirmKnives and the number of knives.
inline constexpr Message backupConfirm{
    Rule::Player,
    {"Replace the progress on this device with the backup? Coins: ",
     "Заменить прогресс на этом устройстве резервной копией? Монеты: ", "用备份替换此设备上的进度吗？金币：",
     "이 기기의 진행 상황을 백업으로 바꿀까요? 코인: ",
     "この端末の進行状況をバックアップで置き換えますか？コイン: ",
     "¿Reemplazar el progreso de este dispositivo con la copia? Monedas: ",
     "Substituir o progresso deste dispositivo pelo backup? Moedas: ",
     "Remplacer la progression de cet appareil par la sauvegarde ? Pièces : ",
     "Den Fortschritt auf diesem Gerät durch die Sicherung ersetzen? Münzen: ",
     "هل تريد استبدال التقدم على هذا الجهاز بالنسخة الاحتياطية؟ العملات: ",
     "Bu cihazdaki ilerleme yedekle değiştirilsin mi? Para: "}};
// Joins two numbers, so it begins with the separator and ends ready for the second one. With 500
// coins and 12 knives the English parts read "Coins: 500, knives: 12". The Chinese row has
// full-width marks and no spaces, and the Arabic row its own comma, so a caller should add no
// punctuation itself.
inline constexpr Message backupConfirmKnives{Rule::Player,
                                             {", knives: ", ", ножи: ", "，刀：",
                                              ", 칼: ", "、ナイフ: ", ", cuchillos: ", ", facas: ",
                                              ", couteaux : ", ", Messer: ", "، السكاكين: ", ", bıçak: "}};
// The upload that follows says on the error panel when it fails, as every save does.
inline constexpr Message backupLoaded{Rule::Player,
                                      {"The backup is loaded.", "Резервная копия загружена.", "备份已加载。",
                                       "백업을 불러왔습니다.", "バックアップを読み込みました。",
                                       "La copia de seguridad se ha cargado.", "O backup foi carregado.",
                                       "La sauvegarde est chargée.", "Die Sicherung ist geladen.",
                                       "تم تحميل النسخة الاحتياطية.", "Yedek yüklendi."}};
// Speaks of the player's own progress and not of the file, so it fits saving as well as loading.
// The condition is a passing one: the text asks for another try and, unlike the refusals above,
// says nothing about changes.
inline constexpr Message backupNotReady{
    Rule::Player,
    {"Your progress has not loaded yet. Try again in a moment.",
     "Ваш прогресс ещё не загружен. Попробуйте через минуту.", "你的进度尚未加载，请稍后再试。",
     "진행 상황이 아직 불러와지지 않았습니다. 잠시 후 다시 시도해 주세요.",
     "進行状況がまだ読み込まれていません。少し待ってからお試しください。",
     "Tu progreso aún no se ha cargado. Inténtalo en un momento.",
     "Seu progresso ainda não carregou. Tente de novo em instantes.",
     "Votre progression n'est pas encore chargée. Réessayez dans un instant.",
     "Dein Fortschritt ist noch nicht geladen. Versuche es gleich noch einmal.",
     "لم يتم تحميل تقدمك بعد. حاول مرة أخرى بعد قليل.",
     "İlerlemeniz henüz yüklenmedi. Birazdan tekrar deneyin."}};

// A won knife waits for Keep or Sell: the progress is not replaced under it.
inline constexpr Message backupDropFirst{
    Rule::Player,
    {"Keep or sell the knife you won first.", "Сначала оставьте или продайте выигранный нож.",
     "请先保留或出售你赢得的刀。", "먼저 획득한 칼을 보관하거나 판매하세요.",
     "先に獲得したナイフをキープするか売ってください。", "Primero guarda o vende el cuchillo que ganaste.",
     "Primeiro guarde ou venda a faca que você ganhou.", "Gardez ou vendez d'abord le couteau gagné.",
     "Behalte oder verkaufe zuerst das gewonnene Messer.", "احتفظ بالسكين التي ربحتها أو بِعها أولًا.",
     "Önce kazandığın bıçağı sakla ya da sat."}};

// ---- Moving ----
inline constexpr Message moveCodeHint{
    Rule::Player,
    {"Type this code on the new device within 15 minutes. It works once.",
     "Введите этот код на новом устройстве в течение 15 минут. Он действует один раз.",
     "请在 15 分钟内在新设备上输入此代码。代码只能使用一次。",
     "15분 안에 새 기기에서 이 코드를 입력하세요. 한 번만 사용할 수 있습니다.",
     "15 分以内に新しい端末でこのコードを入力してください。使えるのは一度だけです。",
     "Escribe este código en el nuevo dispositivo en 15 minutos. Solo sirve una vez.",
     "Digite este código no novo dispositivo em até 15 minutos. Ele funciona uma vez.",
     "Saisissez ce code sur le nouvel appareil dans les 15 minutes. Il ne sert qu'une fois.",
     "Gib diesen Code innerhalb von 15 Minuten auf dem neuen Gerät ein. Er gilt nur einmal.",
     "اكتب هذا الرمز على الجهاز الجديد خلال 15 دقيقة. يعمل مرة واحدة فقط.",
     "Bu kodu 15 dakika içinde yeni cihaza girin. Yalnızca bir kez çalışır."}};
// For a player whose account is not one of this device and so does not move with a code. The
// second sentence names the way that takes the code's place: signing in on the new device by the
// same method.
inline constexpr Message moveOnlyDevice{
    Rule::Player,
    {"Only an account of this device moves with a code. On the new device, sign in the same way.",
     "Кодом переносится только аккаунт этого устройства. На новом устройстве войдите тем же способом.",
     "只有此设备的账户可以用代码转移。请在新设备上用相同方式登录。",
     "코드로는 이 기기의 계정만 이동할 수 있습니다. 새 기기에서 같은 방법으로 로그인하세요.",
     "コードで移せるのはこの端末のアカウントだけです。新しい端末で同じ方法でサインインしてください。",
     "Solo una cuenta de este dispositivo se traslada con un código. En el nuevo, inicia sesión igual.",
     "Só uma conta deste dispositivo passa com um código. No novo, entre da mesma forma.",
     "Seul un compte de cet appareil se transfère par code. Sur le nouvel appareil, connectez-vous de même.",
     "Nur ein Konto dieses Geräts zieht mit einem Code um. Melde dich auf dem neuen Gerät genauso an.",
     "لا يُنقل بالرمز إلا حساب هذا الجهاز. على الجهاز الجديد سجّل الدخول بالطريقة نفسها.",
     "Kodla yalnızca bu cihazın hesabı taşınır. Yeni cihazda aynı şekilde oturum açın."}};
// To be asked before the move, since the progress here is replaced and not merged. Unlike
// backupConfirm it is complete in itself and takes no numbers: what the moved account holds is not
// part of the text.
inline constexpr Message moveConfirm{
    Rule::Player,
    {"Move the account here? The progress on this device is replaced by the moved account's.",
     "Перенести аккаунт сюда? Прогресс на этом устройстве заменится прогрессом переносимого аккаунта.",
     "将账户转移到这里吗？此设备上的进度将被转移账户的进度替换。",
     "계정을 여기로 옮길까요? 이 기기의 진행 상황은 옮겨 온 계정의 것으로 바뀝니다.",
     "アカウントをここに移しますか？この端末の進行状況は移したアカウントのものに置き換わります。",
     "¿Traer la cuenta aquí? El progreso de este dispositivo se reemplaza por el de la cuenta.",
     "Trazer a conta para cá? O progresso deste dispositivo é substituído pelo da conta.",
     "Transférer le compte ici ? La progression de cet appareil est remplacée par celle du compte.",
     "Das Konto hierher holen? Der Fortschritt auf diesem Gerät wird durch den des Kontos ersetzt.",
     "هل تنقل الحساب إلى هنا؟ سيُستبدل التقدم على هذا الجهاز بتقدم الحساب المنقول.",
     "Hesap buraya taşınsın mı? Bu cihazdaki ilerleme taşınan hesabınkiyle değişir."}};
// Worded for the receiving device after the move. accountMoved tells the giving device of the same
// event, so the two should keep describing it from opposite sides.
inline constexpr Message moveDone{
    Rule::Player,
    {"The account has moved to this device.", "Аккаунт перенесён на это устройство.", "账户已转移到此设备。",
     "계정이 이 기기로 이동했습니다.", "アカウントをこの端末に移しました。",
     "La cuenta se ha trasladado a este dispositivo.", "A conta foi transferida para este dispositivo.",
     "Le compte a été transféré sur cet appareil.", "Das Konto ist auf dieses Gerät umgezogen.",
     "تم نقل الحساب إلى هذا الجهاز.", "Hesap bu cihaza taşındı."}};
// Covers two cases in one text, a code that was never right and one that has been used, so the
// player is not told which of them it was. Running out of time has its own text below.
inline constexpr Message moveWrongCode{
    Rule::Player,
    {"This code is wrong or was used already.", "Код неверный или уже использован.", "此代码错误或已被使用。",
     "코드가 틀렸거나 이미 사용되었습니다.", "コードが違うか、すでに使われています。",
     "El código es incorrecto o ya se usó.", "O código está errado ou já foi usado.",
     "Ce code est faux ou a déjà servi.", "Dieser Code ist falsch oder wurde schon benutzt.",
     "هذا الرمز خاطئ أو استُخدم من قبل.", "Bu kod yanlış ya da zaten kullanıldı."}};
// Goes with the 15 minutes named in moveCodeHint: a code typed after 16 minutes is the case meant
// here. It sends the player back to the other device for a new code. If the period changes,
// moveCodeHint needs a new number in all eleven texts, while this one holds as it is.
inline constexpr Message moveExpiredCode{
    Rule::Player,
    {"This code has expired. Ask for a new one on the other device.",
     "Срок действия кода истёк. Запросите новый на другом устройстве.",
     "此代码已过期。请在另一台设备上获取新代码。", "코드가 만료되었습니다. 다른 기기에서 새 코드를 받으세요.",
     "コードの期限が切れました。もう一方の端末で新しいコードを出してください。",
     "El código ha caducado. Pide uno nuevo en el otro dispositivo.",
     "O código expirou. Peça um novo no outro dispositivo.",
     "Ce code a expiré. Demandez-en un nouveau sur l'autre appareil.",
     "Dieser Code ist abgelaufen. Hol dir auf dem anderen Gerät einen neuen.",
     "انتهت صلاحية هذا الرمز. اطلب رمزًا جديدًا على الجهاز الآخر.",
     "Bu kodun süresi doldu. Diğer cihazdan yeni bir kod isteyin."}};
// Gives no number of tries and no waiting time in any row, so both can be changed without touching
// the texts. It says nothing about whether the code itself was right, wrong or expired.
inline constexpr Message moveTooMany{
    Rule::Player,
    {"Too many tries. Please wait a while and try again.",
     "Слишком много попыток. Подождите немного и попробуйте снова.", "尝试次数过多。请稍等后再试。",
     "시도 횟수가 너무 많습니다. 잠시 기다렸다가 다시 시도해 주세요.",
     "試行回数が多すぎます。しばらく待ってからお試しください。",
     "Demasiados intentos. Espera un rato y vuelve a intentarlo.",
     "Tentativas demais. Aguarde um pouco e tente de novo.",
     "Trop d'essais. Patientez un moment puis réessayez.",
     "Zu viele Versuche. Warte eine Weile und versuche es erneut.",
     "محاولات كثيرة جدًا. انتظر قليلًا ثم حاول مرة أخرى.", "Çok fazla deneme. Biraz bekleyip tekrar deneyin."}};
// The old device's next request after its account moved away.
inline constexpr Message accountMoved{
    Rule::Player,
    {"This account has moved to another device", "Этот аккаунт перенесён на другое устройство",
     "此账户已转移到另一台设备", "이 계정은 다른 기기로 이동했습니다",
     "このアカウントは別の端末に移されました", "Esta cuenta se ha trasladado a otro dispositivo",
     "Esta conta foi transferida para outro dispositivo", "Ce compte a été transféré sur un autre appareil",
     "Dieses Konto ist auf ein anderes Gerät umgezogen", "تم نقل هذا الحساب إلى جهاز آخر",
     "Bu hesap başka bir cihaza taşındı"}};

} // namespace localisation::messages
