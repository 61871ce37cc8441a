# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Where a person clicks the program's controls: the middle of each control,
# in the coordinates of its window's client area as the windows place it.
# One table for every end-to-end run; x_session.sh sources it.
# shellcheck disable=SC2034

# The windows' captions, as xdotool search --name takes them.
MAIN_CAPTION='^VarnelKompozitor  V\. 1\.0\.1$'
APP_TITLE='^varnelkompozitor$' # the caption of the program's message boxes
VIEW_CAPTION='^Нотная лента$'
GALLERY_CAPTION='^Сочинённые мелодии$'

# The main window.
MAIN_BESM4="270 113"     # "Готовые мелодии от БЭСМ-4 ..."
MAIN_SYNTHESIS="270 180" # "Синтез мелодий ..."
MAIN_EXIT="276 244"      # "Выход"
MAIN_FACE="10 10"        # where no control stands, as in every corner of its face

# The synthesis window.
SOURCE_BOX="188 78" SOURCE_PLAY="277 78"  # the source melody's number, "Играть"
LIST_BOX="187 169" READ="280 169"         # the list melody's number, "Читать"
ORDER_BOX="248 267" APPLY="384 268"       # "№ последовательности", "Применить"
MINSTAT_BOX="124 314"                     # MinStat
COMPOSE="152 392" APPEND="276 440"        # "Формировать", "Добавить ..."
SYNTHESIS_FACE="20 220"                   # where no control stands, as in every corner
# A rank cell of the grid's row 1: column 0 stands for step 2, column 6 for
# step 8.
rank_cell() { echo "$((273 + 33 * $1)) 330"; }
