// Which of the output's layouts draws a frame of any sampling: the factors
// in lowest terms (2x2 on every component is 4:4:4), and luma at a multiple
// of a layout's drawn through that layout with each chroma sample repeated.
#pragma once

#include <cstdint>

#include "output/output_state.h"

struct ComponentSampling {
    uint8_t h;
    uint8_t v;
};

struct DrawnLayout {
    ImageType image_type;
    // Luma blocks of one MCU of the frame's own layout that one drawn MCU's
    // chroma block stands for, across and down: 1 and 1 but for the
    // samplings that no layout draws as they are.
    uint8_t repeat_across;
    uint8_t repeat_down;
};

// The factors of `count` components (1 or 3) in lowest terms, in place.
void reduce_sampling(ComponentSampling* sampling, unsigned count);

// The layout of reduced factors: gray for one component; for three, chroma
// 1x1 and luma H x V, the largest of 2x2, 2x1 and 1x1 that divides it, the
// rest of H x V repeated. False when the chroma is not 1x1.
bool choose_drawn_layout(const ComponentSampling* reduced, unsigned count, DrawnLayout& layout);
