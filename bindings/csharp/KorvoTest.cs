// Tests of Korvo.cs against a built module (Mono on Linux: libkorvo.so found
// through LD_LIBRARY_PATH). The module's state is one per process, so the
// checks run in order from a freshly loaded module. Exit status 0: all pass.

using System;
using System.Collections.Generic;
using System.Text;
using System.Threading;
using Korvo;

static class KorvoTest
{
    static int failures;

    static void Check(bool ok, string what)
    {
        if (!ok)
        {
            failures++;
            Console.Error.WriteLine("FAILED: " + what);
        }
    }

    static void Equal<T>(T expected, T actual, string what)
    {
        Check(EqualityComparer<T>.Default.Equals(expected, actual),
              $"{what}: expected {expected}, got {actual}");
    }

    static void Sequence<T>(IList<T> expected, IList<T> actual, string what)
    {
        bool same = expected.Count == actual.Count;
        for (int i = 0; same && i < expected.Count; i++)
            same = EqualityComparer<T>.Default.Equals(expected[i], actual[i]);
        Check(same, $"{what}: expected [{string.Join(", ", expected)}], got [{string.Join(", ", actual)}]");
    }

    static void Throws<E>(Action call, string what) where E : Exception
    {
        try
        {
            call();
            Check(false, what + ": nothing thrown");
        }
        catch (E)
        {
        }
    }

    // Eight threads, half on one shared KorvoModule and half on their own, add links
    // and read them back: each sees exactly its own links, and none is lost.
    static void Threads()
    {
        const int threads = 8, links = 200;
        var shared = new KorvoModule();
        shared.NewGraph();
        var errors = new List<string>();
        var workers = new List<Thread>();
        for (int n = 0; n < threads; n++)
        {
            int number = n;
            var worker = new Thread(() =>
            {
                try
                {
                    var k = number % 2 == 0 ? shared : new KorvoModule();
                    int unit = (number + 1) * 10000;
                    for (int i = 0; i < links; i++)
                    {
                        k.AddLink(unit, "t", unit + i + 1);
                        if (i % 8 != 0) continue;
                        List<Link> seen = k.Links(first: unit);
                        bool whole = seen.Count == i + 1;
                        for (int j = 0; whole && j < seen.Count; j++)
                            whole = seen[j].Second == unit + j + 1;
                        if (!whole) lock (errors) errors.Add($"thread {number} at {i}: {seen.Count}");
                    }
                }
                catch (Exception e)
                {
                    lock (errors) errors.Add($"thread {number}: {e.Message}");
                }
            });
            workers.Add(worker);
            worker.Start();
        }
        foreach (Thread worker in workers) worker.Join();
        Sequence(new string[0], errors, "errors under threads");
        Equal(threads * links, shared.Links().Count, "links added by threads");
    }

    static int Main()
    {
        var k = new KorvoModule();

        // A fresh module: the pointer to an empty text, then calls that need a graph.
        Equal("", k.Recv(), "fresh reply");
        Throws<NoGraphException>(() => k.AddLink(1, "e", 2), "AddLink without a graph");
        Throws<NoGraphException>(() => k.Way("A", "B"), "Way without a graph");
        Equal(0, k.ActiveGraph, "active graph before new");

        // The raw channel, bytes unchanged: the help text is Windows-1251.
        k.Send("HELP:new");
        byte[] help = k.RecvBytes();
        Check(help.Length == 26 && help[6] == 0xd1, "HELP:new bytes");

        Equal(1, k.NewGraph(), "NewGraph");
        k.AddLink(1, "road", 2);
        k.AddLink(3, "road", 2, Ends.First);
        k.AddLink(2, "rail", 4, Ends.None);
        k.AddLink(4, "a,\"b\\)", 1, Ends.Both);
        k.AddMarker(1, "colour", "red");
        k.AddMarker(2, "colour", "blue", Ends.Both);

        Sequence(new[] { new Link(1, Ends.Second, "road", 2), new Link(3, Ends.First, "road", 2),
                         new Link(2, Ends.None, "rail", 4), new Link(4, Ends.Both, "a,\"b\\)", 1) },
                 k.Links(), "Links()");
        Sequence(new[] { new Link(2, Ends.First, "road", 1), new Link(2, Ends.Second, "road", 3),
                         new Link(2, Ends.None, "rail", 4) },
                 k.Links(first: 2), "Links(first: 2), turned round");
        Sequence(new[] { new Link(2, Ends.Second, "road", 3) },
                 k.Links(first: 2, firstArrow: false, secondArrow: true), "links leaving 2");
        Sequence(new[] { new Link(4, Ends.Both, "a,\"b\\)", 1) }, k.Links(label: "a,\"b\\)"),
                 "quoted label");
        Sequence(new Link[0], k.Links(label: "Road"), "no such label");
        Sequence(new[] { new Marker(2, Ends.Both, "colour", "blue") }, k.Markers(value: "blue"),
                 "Markers(value)");
        Sequence(new[] { "1,-,\"colour\",-,\"red\"", "2,<,\"colour\",>,\"blue\"" },
                 k.Query("GETMARKER(,,,,)"), "Query, in the order of adding");
        Throws<MalformedQueryException>(() => k.Query("GETNET(,,,)"), "malformed query");
        Throws<ArgumentOutOfRangeException>(() => k.Links(first: -1), "negative unit in a pattern");

        // Every byte but zero survives the trip, through the returned pointer too.
        var all = new byte[255];
        for (int i = 0; i < all.Length; i++) all[i] = (byte)(i + 1);
        var latin1 = Encoding.GetEncoding("iso-8859-1");
        var bytes = new KorvoModule(latin1);
        bytes.AddLink(7, latin1.GetString(all), 8);
        List<Link> seven = bytes.Links(first: 7);
        Check(seven.Count == 1 && latin1.GetString(all) == seven[0].Label, "every byte in a label");
        k.AddLink(9, "Grüße", 10);
        Equal("Grüße", k.Links(first: 9)[0].Label, "UTF-8 label");

        // Ways, never an earlier answer.
        k.AddLink(2, "e", 5);
        k.AddMarker(5, "m", "B");
        k.AddMarker(0, "m", "Z");
        Sequence(new[] { 1, 2, 5 }, k.Way("red", "B"), "Way");
        foreach (var missing in new[] { new[] { "red", "Zzz", "goal", "Zzz" },
                                        new[] { "Zzz", "B", "start", "Zzz" },
                                        new[] { "colour", "B", "start", "colour" } })
        {
            try
            {
                k.Way(missing[0], missing[1]);
                Check(false, $"Way({missing[0]}, {missing[1]}): nothing thrown");
            }
            catch (NoMarkerException e)
            {
                Equal(missing[2] + " " + missing[3], e.End + " " + e.Value, "NoMarkerException");
            }
            Sequence(new[] { 1, 2, 5 }, k.Way("red", "B"), "Way after a missing marker");
        }
        Check(k.Way("B", "red") == null, "NOWAY");
        Sequence(new[] { 0 }, k.Way("Z", "Z"), "the chain of unit 0");
        k.Send("GETNET(,,,,)");
        Sequence(new[] { 1, 2, 5 }, k.Way("red", "B"), "Way with texts pending");

        int unit = k.NewUnit();
        Equal(11, unit, "NewUnit");
        Equal(2, k.NewGraph(), "second graph");
        Equal(0, k.Links().Count, "the second graph is empty");

        Threads();

        if (failures != 0)
        {
            Console.Error.WriteLine(failures + " checks failed");
            return 1;
        }
        Console.WriteLine("Korvo.cs: all checks passed");
        return 0;
    }
}
