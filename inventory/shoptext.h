// The knife shop's buy panel labels, by language.
#pragma once

#include "localisation/messages.h"

namespace inventory {

// Holds two fixed labels for the buy panel, one text per language, where a text's place in the row
// decides its language; Spanish and Portuguese therefore each keep their own "Comprar".
inline constexpr localisation::Message buyLabel{
    localisation::Rule::Player,
    {"Buy", "Купить", "购买", "구입", "購入", "Comprar", "Comprar", "Acheter", "Kaufen", "شراء", "Satın al"}};
inline constexpr localisation::Message cancelLabel{localisation::Rule::Player,
                                                   {"Cancel", "Отмена", "取消", "취소", "キャンセル",
                                                    "Cancelar", "Cancelar", "Annuler", "Abbrechen", "إلغاء",
                                                    "İptal"}};

} // namespace inventory
