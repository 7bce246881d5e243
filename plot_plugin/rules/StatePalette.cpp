/*
 * Turns a rig state's number into its colour and names; a number past the last state gets those of
 * state 0 or Unknown.
 */
#include "StatePalette.h"

#include "Translate.h"

uint32_t StateColor(uint8_t state) {
    return state < kStateColors.size() ? kStateColors[state] : kStateColors[0];
}

std::string StateName(uint8_t state) {
    return _(RigStateCaption(state < kRigStateCount ? TRigState(state) : TRigState::Unknown));
}

std::string StateShortName(uint8_t state) {
    // Indexed by state number, so the order must match TRigState.
    static const char* const names[kRigStateCount] = {N_("Нет данных"), N_("Вращение"), N_("Слайд"),
                                                      N_("Проработка"), N_("Спуск"),    N_("Подъем"),
                                                      N_("Клинья"),     N_("Промывка"), N_("Покой")};
    return _(names[state < kRigStateCount ? state : 0]);
}
