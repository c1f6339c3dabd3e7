/*
 * Checks how sampling factors become a drawable layout. reduce_sampling first brings the factors
 * to lowest terms in place, then choose_drawn_layout picks an image type and how often its pixels
 * are repeated across and down, or returns false.
 */
#include <gtest/gtest.h>

#include "kinds/drawn_layout.h"

namespace {

// For example, 4x1 luma is 4:2:2 repeated twice across. 2x3 cannot be 4:2:0, as 3 is odd, so it is
// 4:2:2 repeated three times down. 4x2 with 2x2 chroma reduces to 2x1 over 1x1, plain 4:2:2.
TEST(DrawnLayout, FactorsInLowestTermsChooseTheLargestLayoutThatDividesTheLuma)
{
    const struct {
        ComponentSampling sampling[3];
        ImageType type;
        uint8_t across, down;
    } cases[] = {
        {{{1, 1}, {1, 1}, {1, 1}}, IMAGE_444, 1, 1}, {{{2, 1}, {1, 1}, {1, 1}}, IMAGE_422, 1, 1},
        {{{2, 2}, {1, 1}, {1, 1}}, IMAGE_420, 1, 1}, {{{2, 2}, {2, 2}, {2, 2}}, IMAGE_444, 1, 1},
        {{{1, 2}, {1, 1}, {1, 1}}, IMAGE_444, 1, 2}, {{{4, 1}, {1, 1}, {1, 1}}, IMAGE_422, 2, 1},
        {{{4, 2}, {1, 1}, {1, 1}}, IMAGE_420, 2, 1}, {{{3, 1}, {1, 1}, {1, 1}}, IMAGE_444, 3, 1},
        {{{2, 4}, {1, 1}, {1, 1}}, IMAGE_420, 1, 2}, {{{4, 4}, {1, 1}, {1, 1}}, IMAGE_420, 2, 2},
        {{{1, 4}, {1, 1}, {1, 1}}, IMAGE_444, 1, 4}, {{{2, 3}, {1, 1}, {1, 1}}, IMAGE_422, 1, 3},
        {{{4, 2}, {2, 2}, {2, 2}}, IMAGE_422, 1, 1},
    };
    for (const auto& c : cases) {
        ComponentSampling sampling[3] = {c.sampling[0], c.sampling[1], c.sampling[2]};
        reduce_sampling(sampling, 3);
        DrawnLayout layout{};
        ASSERT_TRUE(choose_drawn_layout(sampling, 3, layout))
            << int{c.sampling[0].h} << "x" << int{c.sampling[0].v};
        EXPECT_EQ(layout.image_type, c.type) << int{c.sampling[0].h} << "x" << int{c.sampling[0].v};
        EXPECT_EQ(layout.repeat_across, c.across);
        EXPECT_EQ(layout.repeat_down, c.down);
    }
}

TEST(DrawnLayout, ChromaNot1x1InLowestTermsHasNoLayout)
{
    // In each row one chroma component is still above 1x1 after the reduction, even where the luma
    // is the smaller one.
    const ComponentSampling refused[][3] = {
        {{2, 2}, {2, 1}, {1, 1}},
        {{1, 1}, {2, 2}, {2, 2}},
        {{2, 2}, {1, 1}, {2, 1}},
    };
    for (const auto& sampling : refused) {
        ComponentSampling reduced[3] = {sampling[0], sampling[1], sampling[2]};
        reduce_sampling(reduced, 3);
        DrawnLayout layout{};
        EXPECT_FALSE(choose_drawn_layout(reduced, 3, layout));
    }
}

TEST(DrawnLayout, OneComponentIsGrayWhateverItsFactors)
{
    // A scan of one component holds one block per MCU whatever its factors, so 3x2 reduces to 1x1.
    ComponentSampling sampling[1] = {{3, 2}};
    reduce_sampling(sampling, 1);
    EXPECT_EQ(sampling[0].h, 1);
    EXPECT_EQ(sampling[0].v, 1);
    DrawnLayout layout{};
    ASSERT_TRUE(choose_drawn_layout(sampling, 1, layout));
    EXPECT_EQ(layout.image_type, IMAGE_GRAY);
}

}  // namespace
