// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's fixed messages to the user, shared by the windows and varnel.
inline constexpr const char* MinStatBelowOneMessage =
    "Вы ввели Minstat < 1 ; используется Minstat = 1";
// Only text: the number itself has to be set to 1, the lowest source row, by the code that shows
// this.
inline constexpr const char* SourceBelowOneMessage =
    "Вы ввели № мелодии < 1 ; используется № мелодии = 1";
// The limit 11 is spelled out here, so it must change together with the source rows' range 1..11.
inline constexpr const char* SourceAboveElevenMessage =
    "Вы ввели № мелодии > 11 ; используется № мелодии = 11";
inline constexpr const char* NoSuchMelodyFirstReadMessage =
    "Мелодии с таким № не существует; читается первая мелодия";
inline constexpr const char* NoSuchMelodyLastReadMessage =
    "Мелодии с таким № не существует; прочитана последняя мелодия";
// Unlike the messages above, names no substitute value: it asks for the input again.
inline constexpr const char* WrongNumberMessage = "Вы ввели ошибочное число; повторите ввод";
inline constexpr const char* MelodyAppendedMessage = "Сочинённая мелодия добавлена в конец списка";
