/*
 * Checks media::Transport, which tracks the mode and rest position of one opened file, answers
 * each command with a Move for the pipeline and posts NotifyResult notices through its callback.
 * Bench opens a 1000 ms file, drives it into one of five states and empties the notice list, so
 * only the notices of the command under test are compared. commands_data crosses every command
 * with every state, describe turns a Move into the short text the table uses, and playsAgain
 * follows one transport through a sequence.
 */
#include "transport.h"

#include <QTest>

#include <functional>

using media::Mode;
using media::Move;
using media::NotifyResult;
using media::Transport;

namespace {

using R = NotifyResult;

// A move as the table writes it: "" (none), "play", "pause", "down", "seek 400 play"...
QString describe(const Move& move) {
    // A seek comes before the state word, giving "seek 400 play"; Keep adds nothing, so a move
    // with neither gives the empty string.
    QStringList words;
    if (move.seekTo)
        words << QStringLiteral("seek %1").arg(*move.seekTo);
    switch (move.state) {
    case Move::State::Playing:
        words << "play";
        break;
    case Move::State::Paused:
        words << "pause";
        break;
    case Move::State::Down:
        words << "down";
        break;
    case Move::State::Keep:
        break;
    }
    return words.join(' ');
}

// A transport over a 1000 ms file, brought into a mode; the notices it posts are kept.
struct Bench {
    QList<NotifyResult> notices;
    Transport transport{[this](NotifyResult r) { notices << r; }};

    explicit Bench(const QString& state) {
        transport.opened(1000);
        // "stopped" is the state opened() leaves: mode Stop at position 0.
        if (state == "at end") {
            transport.seek(1000, false);
        } else if (state == "playing") {
            transport.play(true);
        } else if (state == "paused") {
            // Paused and broken both start from play(true); paused keeps its notice pending, while
            // failed() posts it as Failure before the list is emptied, so broken has none pending.
            transport.play(true);
            transport.pause(300, false);
        } else if (state == "broken") {
            transport.play(true);
            transport.failed(400);
        }
        // Emptied without keeping its buffer: Qt 6.4 compares an emptied list with a
        // never-filled one by handing memcmp a null pointer.
        notices = {};
    }
};

using Command = std::function<Move(Transport&)>;

} // namespace

// Lets a std::function command be stored in a test data column.
Q_DECLARE_METATYPE(Command)

class TestTransport : public QObject {
    Q_OBJECT

private slots:
    // Every command in every mode: the mode and position it leaves, the notices it gives (a
    // notice pending from the play that brought the mode about, if any, first) and what the
    // pipeline is asked to do.
    void commands_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<Command>("command");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QList<NotifyResult>>("notices");
        QTest::addColumn<QString>("move");

        const QStringList states = {"stopped", "at end", "playing", "paused", "broken"};
        struct Row {
            const char* name;
            Command command;
            // One expectation per state, in the order of states.
            QList<std::tuple<Mode, qint64, QList<NotifyResult>, const char*>> expected;
        };
        // Short names keep each expectation on one line: S stop, P play, Z pause.
        const Mode S = Mode::Stop, P = Mode::Play, Z = Mode::Pause;
        // Reading a row: "stop with notice" from playing aborts the pending play notice, posts its
        // own as Successful and asks the pipeline to pause at 300; from broken the mode is already
        // Stop at 400, so only the notice comes back. "seek past the end" holds 5000 to the 1000
        // ms length.
        const QList<Row> rows = {
            {"play with notice",
             [](Transport& t) { return t.play(true); },
             {{P, 0, {}, "play"},
              {S, 1000, {R::Successful}, ""},
              {P, 0, {R::Superseded}, ""},
              {P, 300, {R::Superseded}, "play"},
              {P, 400, {}, "seek 400 play"}}},
            {"play",
             [](Transport& t) { return t.play(false); },
             {{P, 0, {}, "play"},
              {S, 1000, {}, ""},
              {P, 0, {}, ""},
              {P, 300, {}, "play"},
              {P, 400, {}, "seek 400 play"}}},
            {"stop with notice",
             [](Transport& t) { return t.stop(300, true); },
             {{S, 0, {R::Successful}, ""},
              {S, 1000, {R::Successful}, ""},
              {S, 300, {R::Aborted, R::Successful}, "pause"},
              {S, 300, {R::Aborted, R::Successful}, "pause"},
              {S, 400, {R::Successful}, ""}}},
            {"pause with notice",
             [](Transport& t) { return t.pause(300, true); },
             {{S, 0, {R::Successful}, ""},
              {S, 1000, {R::Successful}, ""},
              {Z, 300, {R::Superseded, R::Successful}, "pause"},
              {Z, 300, {R::Superseded, R::Successful}, ""},
              {S, 400, {R::Successful}, ""}}},
            {"resume with notice",
             [](Transport& t) { return t.resume(true); },
             {{P, 0, {}, "play"},
              {S, 1000, {R::Successful}, ""},
              {P, 0, {R::Superseded, R::Successful}, ""},
              {P, 300, {R::Superseded}, "play"},
              {P, 400, {}, "seek 400 play"}}},
            {"seek with notice",
             [](Transport& t) { return t.seek(600, true); },
             {{S, 600, {R::Successful}, "seek 600 pause"},
              {S, 600, {R::Successful}, "seek 600 pause"},
              {S, 600, {R::Aborted, R::Successful}, "seek 600 pause"},
              {S, 600, {R::Aborted, R::Successful}, "seek 600 pause"},
              {S, 600, {R::Successful}, ""}}},
            {"seek past the end",
             [](Transport& t) { return t.seek(5000, false); },
             {{S, 1000, {}, "pause"},
              {S, 1000, {}, "pause"},
              {S, 1000, {R::Aborted}, "pause"},
              {S, 1000, {R::Aborted}, "pause"},
              {S, 1000, {}, ""}}},
            {"end of the play",
             [](Transport& t) { return t.ended(); },
             {{S, 0, {}, ""},
              {S, 1000, {}, ""},
              {S, 1000, {R::Successful}, "pause"},
              {Z, 300, {}, ""},
              {S, 400, {}, ""}}},
            {"failure",
             [](Transport& t) { return t.failed(450); },
             {{S, 0, {}, "down"},
              {S, 1000, {}, "down"},
              {S, 450, {R::Failure}, "down"},
              {S, 450, {R::Failure}, "down"},
              {S, 400, {}, "down"}}},
            {"redraw",
             [](Transport& t) { return t.redraw(350); },
             {{S, 0, {}, "seek 0 pause"},
              {S, 1000, {}, ""},
              {P, 0, {}, ""},
              {Z, 350, {}, "seek 350 pause"},
              {S, 400, {}, ""}}},
            {"close",
             [](Transport& t) {
                 // closed() gives no Move, so the row compares an empty one.
                 t.closed();
                 return Move();
             },
             {{Mode::NotReady, 0, {}, ""},
              {Mode::NotReady, 0, {}, ""},
              {Mode::NotReady, 0, {R::Aborted}, ""},
              {Mode::NotReady, 0, {R::Aborted}, ""},
              {Mode::NotReady, 0, {}, ""}}},
        };
        // Rows are added command by command, each crossed with the five states in order and named
        // "command, state".
        for (const Row& row : rows) {
            for (int i = 0; i < states.size(); ++i) {
                const auto& [mode, position, notices, move] = row.expected.at(i);
                QTest::addRow("%s, %s", row.name, qPrintable(states.at(i)))
                    << states.at(i) << row.command << mode << position << notices
                    << QString::fromLatin1(move);
            }
        }
    }
    void commands() {
        QFETCH(QString, state);
        QFETCH(Command, command);
        Bench bench(state);
        const Move move = command(bench.transport);
        // QTEST compares with the current row's column of that name.
        QTEST(bench.transport.mode(), "mode");
        QTEST(bench.transport.restPosition(), "position");
        QTEST(bench.notices, "notices");
        QTEST(describe(move), "move");
    }

    // A play that ran to its end plays again once moved back, from the start; one that
    // failed comes back up where it failed.
    void playsAgain() {
        Bench bench("playing");
        bench.transport.ended();
        // At the end a play asks nothing of the pipeline and its notice is posted Successful at
        // once.
        QCOMPARE(describe(bench.transport.play(true)), QString());
        // Seeking back to 0 lets the next play start: "seek 0 pause", then "play".
        QCOMPARE(describe(bench.transport.seek(0, false)), QString("seek 0 pause"));
        QCOMPARE(describe(bench.transport.play(true)), QString("play"));
        bench.transport.failed(700);
        // While broken a seek moves only the rest position; the next play brings the pipeline up
        // there with "seek 200 play" and clears broken().
        QCOMPARE(describe(bench.transport.seek(200, false)), QString());
        QCOMPARE(describe(bench.transport.play(false)), QString("seek 200 play"));
        QVERIFY(!bench.transport.broken());
        // Successful from ended() for the bench's pending play, Successful from the play at the
        // end, Failure from failed() for the play after the seek.
        QCOMPARE(bench.notices, (QList<NotifyResult>{R::Successful, R::Successful, R::Failure}));
    }
};

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
