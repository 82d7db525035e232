"""GameArtLegible: the game's art held to a person's eye.

DrawnArt reads the art the build drew from resources/gamedata/GameData.table;
BrokenTable draws a small table with one fault of each kind and sees every
check catch its fault; GoldenStates reads every state of the whole game
(tests/game/client/golden: the image and the texts drawn in it) in the
640 x 480 layout and the larger ones.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import legible  # noqa: E402

SOURCE = os.environ.get("ZEV_SOURCE_DIR", "")
ART = os.path.join(os.environ.get("ZEV_GAMEDATA_WORK", ""), "art")
GAMEDATA = os.environ.get("ZEV_GAMEDATA_TOOL", "")
FONTS = os.environ.get("ZEV_FONTS_DIR", "")
GOLDEN = os.path.join(SOURCE, "tests", "game", "client", "golden")


def faults_text(faults):
    return "\n" + "\n".join(faults)


# The answers voted on, in every colour they are drawn in: the voting rows'
# (styles 3110 to 3240) plain (the first colour) and the player's own (the
# third), on every frame of a row; the face-off's two, plain and voted.
VOTING_ANSWERS = {**{3110 + 10 * row: (0, 2) for row in range(14)}, 4300: (0, 1), 4310: (0, 1)}
# The voting rows' voted answer (their second colour, DD0000 as the game's
# style table gives it) stands at most 4.08:1 on any ground: its rows are
# as dark as that.
VOTED_ANSWERS = {3110 + 10 * row: (1,) for row in range(14)}
VOTED_CONTRAST = 4.0

def low_contrast_fields(art):
    """(c) Each field stands out from its frame, the answers voted on in
    the colours they take (the voted row's on its own test)."""
    return legible.low_contrast_fields(art, VOTING_ANSWERS)


# A phrase of six words, which a voting row's answer field holds on its one
# line at the style's smallest size (12 pixels) before it is cut short.
SIX_WORDS = "Purple penguins dance under silver moons"
# An answer of a seven-letter round, which a player reads whole in its row
# while the vote is open, in the style's largest size (15 pixels).
SEVEN_WORDS = "Singing Walruses Limbo Llamas Ask Red Elephants"
VOTE_OPEN_ROWS = tuple(44 + 5 * row for row in range(14))


# Instruction cards whose rules are written on them (the host speaks them
# too): picture, frame, words of the rules.
RULE_CARDS = [
    (1210, 14, "Make a phrase whose words begin with the letters"),  # the rounds' first card
    (1300, 1, "votes for the answer they like best"),  # the face-off's players and voters
]


# The face the game draws the voting rows' answers in (its "Arial").
ANSWER_FACE = subprocess.run(["fc-match", "-f", "%{file}", "Arial"], capture_output=True, text=True).stdout

# The widest answer time the countdown's caption shows, and the pixels its
# letters keep from the frame's edges: the rim's two and ground beyond it.
SLOWEST_CAPTION = " 99.9 secs"
CAPTION_CLEAR = 2 + 4

# What the composition screen shows at once, where each stands in a window
# whose margins' seven tenths are (a, b) (legible.placed_overlaps): its
# panels flown out by parts of the margins, the answer's entry where it is,
# the countdown moved to the upper right with its caption beside the
# progress art's left edge, and the chat's and the score board's boxes (one
# frame a window size, on a 1024 x 768 layer centred on the game area).
def composition_places(art):
    left = lambda frame: legible.frame_rect(art, 24200, frame)[2][0]
    caption = left(9) - left(253)  # the progress art's left edge less the wide caption frame's
    return [
        ("round title", 24100, 10, lambda a, b: (-a, -b)),
        ("second title panel", 24100, 1, lambda a, b: (a, -(2 * b // 3))),
        ("message line", 24100, 31, lambda a, b: (0, -(b // 2))),
        ("answer count", 24100, 33, lambda a, b: (0, -(2 * b // 3))),
        ("answer entry", 24100, 75, lambda a, b: (0, 0)),
        ("answer time", 24200, 251, lambda a, b: (a + caption, -b)),
    ] + around_every_round()


def around_every_round():
    """The countdown at the upper right and the chat's and the score board's
    boxes (one frame a window size, on a 1024 x 768 layer centred on the
    game area)."""
    beside = lambda a, b: (-legible.BOARD_LAYER_LEFT, -legible.BOARD_LAYER_TOP)
    return [
        ("countdown", 24200, 1, lambda a, b: (a, -b)),
        ("chat input", 10000, (3, 48, 75), beside),
        ("Controls button", 10000, (11, 56, 83), beside),
        ("room name plate", 10000, (17, 62, 89), beside),
        ("chat history", 10000, (15, 60, 87), beside),
        ("score board", 11000, (1, 7, 13), beside),
    ]


# Pictures drawn inside another by design: the answer's time in the second
# title panel.
COMPOSITION_NESTED = [("answer time", "second title panel")]


# What the voting round shows at once, a full room's fourteen rows in one
# look of theirs (row J's frame `first + step J`: while the vote is open, the
# results, the winner's, the second's, the final look) with their number
# buttons and second-award marks: its title card flown to the upper left,
# the category panel to the upper right, the "Voting Round" panel flown west
# by two thirds of its part, the countdown, and the chat's and the score
# board's boxes.
ROW_LOOKS = [("vote open", 44, 5), ("results", 46, 5), ("winner", 258, 9), ("second", 384, 2), ("final", 618, 2)]


def voting_places(art, first, step):
    stays = lambda a, b: (0, 0)
    places = [
        ("title card", 25000, 1, lambda a, b: (-a, -b)),
        ("category panel", 25000, 28, lambda a, b: (a, -(2 * b // 3))),
        ("Voting Round panel", 25000, 646, lambda a, b: (-(2 * a // 3), 0)),
    ] + around_every_round()
    for row in range(14):
        places += [("row %d" % (row + 1), 25000, first + step * row, stays),
                   ("number button %d" % (row + 1), 25000, 114 + 2 * row, stays),
                   ("second mark %d" % (row + 1), 25000, 412 + 11 * row, stays)]
    return places


# A row's number button stands on its row.
VOTING_NESTED = [("number button %d" % (row + 1), "row %d" % (row + 1)) for row in range(14)]


# The longest answers of a face-off's rounds (three, four and five letters):
# five of the robot players' longest words, and long words a person types.
LONG_FACE_OFF_ANSWERS = ("Accidentally Tap-dancing Moustached Vegetables Wonderful",
                         "Cartwheel Nice Aardvarks Mic Anteaters")
# Where the face-off shows its answers: the voting round's two places and the
# results' six fields (each player's answer of each round).
FACE_OFF_ANSWER_STYLES = {3000: (4300, 4310), 9000: tuple(range(9200, 9260, 10))}
# The game's faces by the styles' family numbers.
FAMILY_FACES = {2: ANSWER_FACE, 4: os.path.join(FONTS, "Zant____.ttf"), 5: os.path.join(FONTS, "Zantsb__.ttf")}


def face_off_results_places():
    """What the face-off's results show at once, where each stands (the
    screen flies nothing out): the title, the two players, each round's
    acronym row and answers, the round-win marks, the countdown and the
    chat's and the score board's boxes."""
    places = [("title", 9000, 1), ("first player", 9000, 12), ("second player", 9000, 17)]
    places += [("round %d" % (r + 1), 9000, frame) for r, frame in enumerate((22, 25, 28))]
    places += [("answers of round %d" % (r + 1), 9000, frame) for r, frame in enumerate((30, 32, 34))]
    places += [("mark %d" % (m + 1), 9000, 40 + 8 * m) for m in range(6)]
    return [(name, picture, frame, lambda a, b: (0, 0)) for name, picture, frame in places] + around_every_round()


def face_off_voting_places(final=False):
    """What a face-off round's voting shows: the title, the score boxes and
    name plates, the answers and their vote buttons (the counts come up
    where the buttons were) and the message, or after round 3 the final
    result where the answers were; and what stands around every round."""
    places = [("title", 3000, 1), ("first score box", 3000, 20), ("second score box", 3000, 25),
              ("first name plate", 3000, 51), ("second name plate", 3000, 54)]
    places += [("final result", 3000, 170)] if final else [
        ("answers", 3000, 57), ("message", 3000, 61), ("first vote button", 3000, 222),
        ("second vote button", 3000, 224)]
    return [(name, picture, frame, lambda a, b: (0, 0)) for name, picture, frame in places] + around_every_round()


# The categories' art, one frame a window size (640 x 480, 800 x 600, 1024 x
# 768), and the screens shown over it: the composition's, the voting
# round's, and the face-off's voting and results (the face-off's category
# stays behind all of it).
CATEGORY_PICTURES = tuple(range(7010, 7140, 10))
CATEGORY_FRAMES = (49, 25, 1)


class DrawnArt(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.art = legible.Art(ART)

    def test_every_check_holds_on_the_drawn_art(self):
        checks = [
            legible.tiles_without_letters,  # (a) each tile shows its letter
            legible.overlapping_fields,  # (b) no fields over each other on a frame
            low_contrast_fields,  # (c) each field stands out from its frame
            legible.digits_in_frames,  # (d) no frame reads as a number
            legible.flat_pictures,  # (e) content beyond a fill; button states apart
            legible.system_entries_in_frames,  # (e) drawn in colours the screen shows as drawn
            legible.marks_over_fields,  # (b) no star over a text it stands beside
            legible.tiles_over_the_board,  # (b) seven letters stay clear of the score board
            legible.banded_grounds,  # (e) no hard edge across a panel, a screen or a button
        ]
        for check in checks:
            with self.subTest(check=check.__name__):
                faults = check(self.art)
                self.assertEqual(faults, [], faults_text(faults))

    def answer_fields(self, vote_open):
        """The voting rows' answer fields: those of the frames a row holds
        while the vote is open (row J's at frame 44 + 5J), or those of every
        row frame."""
        picture = next(p for p in self.art.pictures() if p["id"] == 25000)
        for run in (r for r in picture["runs"] if r["look"] == "row"):
            if not vote_open or run["first"] in VOTE_OPEN_ROWS:
                yield run, run["fields"][0]

    def test_a_voting_row_holds_a_six_word_answer(self):
        width = legible.text_width(ANSWER_FACE, 12, SIX_WORDS)
        for run, field in self.answer_fields(vote_open=False):
            l, _, r, _ = field["rect"]
            self.assertLessEqual(width, r - l, "frame %d: %d pixels of answer in a field %d wide"
                                 % (run["first"], width, r - l))

    def test_a_seven_word_answer_reads_whole_while_the_vote_is_open(self):
        for run, field in self.answer_fields(vote_open=True):
            with self.subTest(frame=run["first"]):
                width = legible.text_width(ANSWER_FACE, field["size"], SEVEN_WORDS)
                l, _, r, _ = field["rect"]
                self.assertLessEqual(width, r - l, "frame %d: %d pixels of %r at %d pixels in a field %d wide"
                                     % (run["first"], width, SEVEN_WORDS, field["size"], r - l))

    def test_the_longest_face_off_answers_read_whole(self):
        for picture in (p for p in self.art.pictures() if p["id"] in FACE_OFF_ANSWER_STYLES):
            for run in picture["runs"]:
                for field in (f for f in run["fields"] if f["style"] in FACE_OFF_ANSWER_STYLES[picture["id"]]):
                    for answer in LONG_FACE_OFF_ANSWERS:
                        with self.subTest(picture=picture["id"], frame=run["first"], style=field["style"],
                                          answer=answer):
                            size = legible.wrapped_size(FAMILY_FACES[field["family"]], field, answer)
                            self.assertIsNotNone(size, "picture %d frame %d: %r is cut short in style %d's %s"
                                                 % (picture["id"], run["first"], answer, field["style"],
                                                    field["rect"]))

    def test_no_figure_of_the_categories_art_stands_half_under_a_screen(self):
        screens = [("composition", composition_places(self.art)),
                   ("voting round", voting_places(self.art, *ROW_LOOKS[0][1:])),
                   ("face-off voting", face_off_voting_places()),
                   ("face-off's final result", face_off_voting_places(final=True)),
                   ("face-off results", face_off_results_places())]
        for picture in CATEGORY_PICTURES:
            with self.subTest(picture=picture):
                faults = legible.cut_figures(self.art, picture, CATEGORY_FRAMES, screens)
                self.assertEqual(faults, [], faults_text(faults[:12]))

    def test_the_face_off_screens_pictures_leave_each_other_clear(self):
        for screen, places in (("voting", face_off_voting_places()),
                               ("final result", face_off_voting_places(final=True)),
                               ("results", face_off_results_places())):
            with self.subTest(screen=screen):
                faults = legible.placed_overlaps(self.art, places)
                self.assertEqual(faults, [], faults_text(faults))

    def test_the_voted_answer_stands_as_far_from_its_row_as_it_can(self):
        faults = legible.low_contrast_fields(self.art, VOTED_ANSWERS, VOTED_CONTRAST)
        self.assertEqual(faults, [], faults_text(faults))

    def test_the_instruction_cards_show_their_rules(self):
        for picture, frame, wanted in RULE_CARDS:
            with self.subTest(picture=picture, frame=frame):
                faults = legible.card_reads(self.art, picture, frame, wanted)
                self.assertEqual(faults, [], faults_text(faults))

    def test_the_longest_answer_time_fits_the_countdowns_caption(self):
        # The caption shows " " + seconds + " secs" (an answer accepted after
        # up to 99.9 seconds), centred in its field at the style's largest
        # size: its letters stand inside the frame's rim with ground between.
        # Measured in the display face, the wider of the two.
        font_path = os.path.join(FONTS, "Zantsb__.ttf")
        picture = next(p for p in self.art.pictures() if p["id"] == 24200)
        for run in (r for r in picture["runs"] if r["first"] in (251, 253)):
            width = run["rect"][2] - run["rect"][0]
            for field in run["fields"]:
                with self.subTest(frame=run["first"], style=field["style"]):
                    l, _, r, _ = field["rect"]
                    drawn = legible.text_width(font_path, field["size"], SLOWEST_CAPTION)
                    self.assertLessEqual(drawn, r - l, "frame %d: %d pixels of text in a field %d wide"
                                         % (run["first"], drawn, r - l))
                    left, right = legible.centred_ink(font_path, field["size"], SLOWEST_CAPTION, l, r)
                    self.assertGreaterEqual(min(left, width - right), CAPTION_CLEAR,
                                            "frame %d (%d wide): %r's letters at x %d..%d" %
                                            (run["first"], width, SLOWEST_CAPTION, left, right))

    def test_the_composition_screens_pictures_leave_each_other_clear(self):
        faults = legible.placed_overlaps(self.art, composition_places(self.art), COMPOSITION_NESTED)
        self.assertEqual(faults, [], faults_text(faults))

    def test_a_full_rooms_voting_rows_stand_clear_of_the_other_pictures(self):
        for look, first, step in ROW_LOOKS:
            with self.subTest(look=look):
                faults = legible.placed_overlaps(self.art, voting_places(self.art, first, step), VOTING_NESTED)
                self.assertEqual(faults, [], faults_text(faults))

    def test_a_full_rooms_voting_rows_lie_inside_the_game_area(self):
        for look, first, step in ROW_LOOKS:
            for row in range(14):
                l, t, r, b = legible.frame_rect(self.art, 25000, first + step * row)[2]
                with self.subTest(look=look, row=row + 1):
                    self.assertTrue(l >= 0 and t >= 0 and r <= 640 and b <= 480, "at %s" % ((l, t, r, b),))


# One fault of each kind, each in a picture of its own.
BROKEN_TABLE = r"""
srf Srf\Broken.srf
picture 100 colour 223355 edge 8899DD
run 1 3 0 0 48 60 look tile A                # a good tile
run 5 3 0 0 48 60 look tile                  # a tile without its letter
run 9 3 0 0 48 60 look tile C
picture 200 colour 223355 edge 8899DD
run 1 1 0 0 300 80                           # two fields over each other
text 25 10 4 290 44
text 26 10 30 290 70
picture 300 colour 223355 edge 8899DD
run 1 1 0 0 300 80 look card "Keep it short" # light text on the light card
text 26 10 20 290 60
picture 400 colour 223355 edge 8899DD
run 1 1 0 0 300 120 look card "Round 3 of 5" # a card that reads as numbers
picture 500 colour 223355 edge 8899DD
run 1 1 0 0 120 40 look button-off FFFFFF    # the same art for off and on
run 3 1 0 0 120 40 look button-off FFFFFF
picture 600 colour 223355 edge 8899DD
run 1 1 0 0 120 40 look none                 # nothing drawn at all
picture 700 colour 223355 edge 8899DD
run 1 1 0 0 300 40                           # a row and the star beside it, over its text
text 25 10 4 290 36
run 3 1 270 8 294 32 colour FFCC33 look mark
picture 11000 colour 224433 edge 88CC99
run 1 1 634 226 828 406 colour 0A0A20         # the score board, where picture 100's seven tiles reach
"""


@unittest.skipUnless(os.path.exists(GAMEDATA), "zev_gamedata is not built")
class BrokenTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="broken-art-")
        table = os.path.join(cls.folder, "Broken.table")
        with open(table, "w", encoding="utf-8") as f:
            f.write(BROKEN_TABLE)
        work = os.path.join(cls.folder, "work")
        subprocess.run([GAMEDATA, table, os.path.join(cls.folder, "out"), "--fonts", FONTS, "--art",
                        os.path.join(SOURCE, "tools", "gameart", "draw_art.py"), "--work", work],
                       check=True, capture_output=True, timeout=120)
        cls.art = legible.Art(os.path.join(work, "art"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def faults_about(self, check, picture):
        return [f for f in check(self.art) if f.startswith("picture %d" % picture)]

    def test_each_check_names_the_broken_picture_only(self):
        cases = [
            (legible.tiles_without_letters, 100, "frames 3,7,11"),
            (legible.overlapping_fields, 200, "overlap by 280 x 14"),
            (legible.low_contrast_fields, 300, "style 1020"),
            (legible.digits_in_frames, 400, "reads"),
            (legible.flat_pictures, 500, "two button states look the same"),
            (legible.flat_pictures, 600, "is flat"),
            (legible.marks_over_fields, 700, "lies over style"),
            (legible.tiles_over_the_board, 100, "over the score board"),
        ]
        for check, picture, figure in cases:
            with self.subTest(check=check.__name__, picture=picture):
                faults = check(self.art)
                broken = ["picture %d" % p for c, p, _ in cases if c is check]
                self.assertTrue(all(any(f.startswith(b) for b in broken) for f in faults), faults_text(faults))
                mine = [f for f in faults if f.startswith("picture %d" % picture)]
                self.assertTrue(mine, "%s found nothing in picture %d" % (check.__name__, picture))
                self.assertTrue(any(figure in f for f in mine), faults_text(mine))


def golden_states():
    states = []
    for png in sorted(glob.glob(os.path.join(GOLDEN, "game-*.png"))):
        if png.endswith("-FAILED.png"):
            continue
        fields = png[:-4] + ".fields"
        if os.path.exists(fields):
            states.append(legible.State.load(png, fields))
    return states


# What the bot sent and where a person reads it, state by state: the
# acronym's tiles and the round's titles.
READINGS = [
    ("composition", "BRW", "acronym"),
    ("faceoff-voting", "BBW", "acronym"),
    ("composition", "3 Letter Round", "title"),
    ("voting", "Voting Round", "title"),
    ("category", "Pick a Category", "title"),
    ("faceoff-intro", "Face-Off", "title"),
    ("final-results", "Face-Off Results", "title"),
]


# Faults the checks find that the art cannot mend, each with its cause; a
# known fault that no longer shows fails too, so the list stays true.
KNOWN = [
    (state, "stands 4.07:1 from its ground 000001",
     "the voted (in the results, the struck) row's answer is drawn in the voting rows' second colour: "
     "the given voted colour DD0000 reaches at most 4.08:1 on any dark ground; the plain and own answers' "
     "colours need a dark ground; the checked vote button also marks the voted row")
    for state in ("voting", "results")
] + [
    (state, "is bare black",
     "the instructions are shown before the game room lays its backdrop: the screen stands on black in every "
     "window size, its game area too, and the black goes on to the window's edges")
    for state in ("instructions",)
]


# The golden files' prefixes of one state in each layout.
LAYOUTS = ("game-", "game-800-", "game-1024-")


def is_state(name, state):
    return name in tuple(prefix + state for prefix in LAYOUTS)


def known(fault):
    return any(is_state(fault.split(":")[0], s) and text in fault for s, text, _ in KNOWN)


# Buttons whose art writes their label: picture, base frames, the label.
ART_LABELS = [
    ("faceoff-voting", 3000, (222, 224), "Vote"),  # a vote button beside each answer
]

# Buttons that must each show a label: picture, base frames.
LABELLED_BUTTONS = [
    ("category", 26000, (9, 11, 13, 15)),  # one category on each of the four
]

# Widgets whose state art must be seen where they stand: picture, base
# frames, the state frame they show.
UNCOVERED = [
    ("control-panel", 1000, (11, 13, 15), 31),  # the three check boxes, ticked
]

# Labels of one kind in a state, drawn alike.
LIKE_LABELS = [
    ("chooser", ("Keep It Clean", "Choose a Room for Me", "Let Me Choose a Room", "Find My Friends")),  # radios
    ("room-list", ("Room Name", "Number of Players", "Current High Score", "Mode", "Language Filter")),  # heads
    ("room-list", ("\xab Back", "Continue \xbb")),  # the small push buttons
    ("control-panel", ("Host Voice", "Music", "Sound Effects")),  # the check boxes' captions
    ("control-panel", ("New Room", "Resume", "Problem Player", "Exit")),
    ("category", ("General", "Sports", "Movies", "Food")),
    # The face-off's answers of its first rounds (the last round's long ones
    # take the style's smaller sizes).
    ("final-results", ("Big bad wolf", "Brave bold warrior", "Tiny little cats", "Three lost cows")),
    ("final-results", ("0", "1", "2")),  # the rounds' votes
    ("faceoff-voting", ("Alice", "Bob"), (0, 120, 440, 180)),  # the two players' name plates
    ("faceoff-intro", ("Alice", "Bob"), (0, 0, 440, 480)),  # the names announced
]


# Labels read at a glance, in a state, that stand as high as the labels
# beside them: the volume buttons' "-" and "+" and the panel's push buttons.
LARGE_LABELS = [
    ("control-panel", ("-", "+"), ("New Room", "Resume", "Problem Player", "Exit")),
]


# Panels a screen shows that must carry a text: state, picture, frame, its
# place from the margin offsets' parts (a, b).
PANELS_WITH_TEXT = [
    ("voting", 25000, 28, lambda a, b: (a, -(2 * b // 3))),  # the category panel, at the upper right
    # The second title panel beside the round's title, before the answer's
    # time comes up (it flies in from the north-east, cut to two thirds).
    ("composition-waiting", 24100, 1, lambda a, b: (a, -(2 * b // 3))),
]


# Texts of one kind in a state that stand on one ground: the rows of the
# room list's columns (the first row, selected, stands on its highlight).
LIKE_GROUNDS = [
    ("room-list", tuple("Upstairs Room %d" % i for i in range(1, 15))),
    ("room-list", tuple(str(50 + i) for i in range(1, 15))),  # their high scores
]


# Panels up over the whole screen in a state: picture, frame. The texts
# they cover are not seen, by design.
PANELS_OVER = [
    ("control-panel", 1000, 1),
]


class GoldenStates(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.art = legible.Art(ART)
        cls.states = []
        for state in golden_states():
            for where, picture, frame in PANELS_OVER:
                if is_state(state.name, where):
                    state = legible.under_a_panel(state, cls.art, picture, frame)
            cls.states.append(state)

    def test_there_are_states_in_every_layout(self):
        names = [s.name for s in self.states]
        self.assertIn("game-composition", names)
        self.assertIn("game-800-composition", names)
        self.assertIn("game-1024-composition", names)

    def each(self, check):
        faults = []
        for state in self.states:
            faults += check(state)
        self.assertEqual([f for f in faults if not known(f)], [], faults_text(faults))
        return faults

    def test_the_known_faults_still_show(self):
        faults = []
        for state in self.states:
            faults += legible.overlapping_texts(state) + legible.low_contrast_texts(state)
            faults += legible.crossing_lines(state) + legible.black_margins(state)
        for where, text, why in KNOWN:
            with self.subTest(state=where):
                self.assertTrue(any(is_state(f.split(":")[0], where) and text in f
                                    for f in faults), "no longer seen, take it off the list: " + why)

    def test_no_two_drawn_texts_overlap(self):
        self.each(legible.overlapping_texts)

    def test_no_drawn_text_lies_under_the_letter_tiles(self):
        self.each(legible.texts_under_tiles)

    def test_every_drawn_text_stands_out_from_its_ground(self):
        self.each(legible.low_contrast_texts)

    def test_no_state_reads_digits_with_its_texts_blanked(self):
        self.each(legible.digits_without_texts)

    def test_no_line_of_art_crosses_a_drawn_text(self):
        self.each(legible.crossing_lines)

    def test_no_drawn_text_is_cut_short(self):
        self.each(legible.cut_texts)

    def each_listed(self, listed, check):
        """`check` over the states that the rows of `listed` (where, then
        the check's arguments) name."""
        faults = []
        for state in self.states:
            for where, *arguments in listed:
                if is_state(state.name, where):
                    faults += check(state, *arguments)
        self.assertEqual(faults, [], faults_text(faults))

    def test_the_art_writes_its_labels(self):
        self.each_listed(ART_LABELS, lambda state, *row: legible.art_labels_read(state, self.art, *row))

    def test_every_button_shows_its_label(self):
        self.each_listed(LABELLED_BUTTONS, lambda state, *row: legible.unlabelled_buttons(state, self.art, *row))

    def test_no_widget_is_covered_by_other_art(self):
        self.each_listed(UNCOVERED, lambda state, *row: legible.covered_art(state, self.art, *row))

    def test_no_caption_stands_without_what_it_names(self):
        self.each(legible.lone_captions)

    def test_labels_of_one_kind_are_drawn_alike(self):
        self.each_listed(LIKE_LABELS, legible.unlike_styles)

    def test_short_labels_stand_as_high_as_those_beside_them(self):
        self.each_listed(LARGE_LABELS, legible.small_labels)

    def test_no_panel_stands_empty(self):
        self.each_listed(PANELS_WITH_TEXT, lambda state, *row: legible.empty_panels(state, self.art, *row))

    def test_larger_windows_are_drawn_to_their_edges(self):
        self.each(legible.black_margins)

    def test_rows_of_a_list_stand_on_one_ground(self):
        self.each_listed(LIKE_GROUNDS, legible.unlike_grounds)

    def test_the_typed_answer_is_as_large_as_the_answers_voted_on(self):
        # The player's answer as typed on the composition screen, and in its
        # voting row, in each layout.
        faults = []
        for prefix in LAYOUTS:
            drawn = {}
            for state in (s for s in self.states if s.name in (prefix + "composition", prefix + "voting")):
                drawn[state.name] = [t for t in state.texts if t.text.strip() == "Big red wagon"]
            typed, voted = drawn.get(prefix + "composition"), drawn.get(prefix + "voting")
            if not typed or not voted:
                faults.append("%s: the answer is not drawn on both screens" % prefix)
                continue
            high = lambda t: t.box[3] - t.box[1]
            if high(typed[0]) < high(voted[0]):
                faults.append("%scomposition: the typed answer %r stands on a line %d high, %d in the voting rows"
                              % (prefix, typed[0], high(typed[0]), high(voted[0])))
        self.assertEqual(faults, [], faults_text(faults))

    def test_acronyms_and_titles_read_as_the_bot_sent_them(self):
        faults = []
        for state in self.states:
            for where, wanted, what in READINGS:
                if not is_state(state.name, where):
                    continue
                if what == "acronym":
                    faults += legible.acronym_reads_as(state, wanted)
                else:
                    faults += legible.title_reads_as(state, wanted)
        self.assertEqual(faults, [], faults_text(faults))


if __name__ == "__main__":
    unittest.main(verbosity=2)
