"""Element widths, spread and jitter, and the boxes of turned and skewed drawings."""

import numpy as np
import pytest

import degrade
import drawing

IS_WIDE = [False, True, False, False, True, True, False, False, True]


def ink_box(ink: np.ndarray) -> tuple[int, int, int, int]:
    rows = np.flatnonzero(ink.any(axis=1))
    columns = np.flatnonzero(ink.any(axis=0))
    return int(columns[0]), int(rows[0]), int(columns[-1]) + 1, int(rows[-1]) + 1


@pytest.mark.parametrize("module, ratio, spread, expected", [
    (2, 2.5, 0, [2, 5, 2, 2, 5, 5, 2, 2, 5]),
    (3, 2.5, 0, [3, 8, 3, 3, 8, 8, 3, 3, 8]),  # 7.5 rounds to the even 8
    (5, 2.5, 0, [5, 12, 5, 5, 12, 12, 5, 5, 12]),  # 12.5 rounds to the even 12
    (3, 2.0, 2, [5, 4, 5, 1, 8, 4, 5, 1, 8]),  # bars grow, spaces shrink
    (3, 3.0, -2, [1, 11, 1, 5, 7, 11, 1, 5, 7]),
])
def test_element_widths(module, ratio, spread, expected):
    assert drawing.element_widths(IS_WIDE, module, ratio, spread) == expected


def test_spread_that_would_erase_an_element_is_refused():
    with pytest.raises(ValueError):
        drawing.element_widths(IS_WIDE, 2, 2.5, -2)


def test_jitter_keeps_every_element():
    widths = drawing.element_widths(IS_WIDE, 2, 2.0, 1)  # narrow spaces of 1 pixel
    sketch = drawing.draw_symbol(widths, 200, 20, jitter=2, rng=np.random.default_rng(3))
    for row in sketch.ink:
        runs = np.diff(np.flatnonzero(np.diff(row.astype(np.int8)))).tolist()
        assert len(runs) == len(widths)  # every bar and space is still there
    assert not (sketch.ink == drawing.draw_symbol(widths, 200, 20).ink).all()


@pytest.mark.parametrize("orientation", [0, 90, 180, 270])
def test_turned_box_is_where_the_bars_are(orientation):
    sketch = drawing.draw_label(IS_WIDE, 3, 2.5, 40, 10, 3)
    turned = drawing.rotate_quarter(sketch, orientation)
    assert turned.bars_box == ink_box(turned.ink)
    # Turning clockwise by the orientation makes it upright again.
    assert (np.rot90(turned.ink, -orientation // 90) == sketch.ink).all()


def test_skewed_box_is_where_the_bars_are():
    sketch = drawing.draw_label(IS_WIDE, 3, 2.5, 60, 10, 3)
    picture, box = degrade.skewed(sketch, 12.0)
    assert box == ink_box(picture < 128)
    assert box[3] - box[1] > 60  # tilted: taller than upright
