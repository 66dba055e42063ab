// The words between a sold knife's name and its price in the sale notice, by language.
#pragma once

#include "localisation/messages.h"

namespace cases {

// Arabic and Turkish have no wording of their own and take the English one.
inline constexpr localisation::Message soldFor{
    localisation::Rule::Player,
    {" has sold for ", " продан за ", " 成功售罄 ", " 성공적으로 판매 된 ", " 販売に成功しました ",
     " vendido por ", " vendido por ", " vendu pour ", " verkauft für "}};

} // namespace cases
