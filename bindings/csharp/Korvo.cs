// Korvo from C# (.NET Framework, .NET, or Mono): P/Invoke declarations of the
// module's two exports and typed calls over them, in this one file.
//
// The module is korvo.dll on Windows (32-bit: the host process must be 32-bit
// too, platform target x86) and libkorvo.so on Linux; the runtime looks it up
// by the name "korvo" (beside the .exe on Windows, through LD_LIBRARY_PATH or
// the system's library folders on Linux).
//
// Texts are bytes to the module. Strings are encoded with the Encoding given
// to the constructor (UTF-8 unless given) and answers decoded with it; the
// *Bytes methods pass bytes unchanged. RecvString's pointer is valid only
// until the next call into the module, so it is copied at once.
//
// The module keeps one state per process, whichever KorvoModule object
// talks to it, and takes no locks. So every call here holds one lock for the
// library (KorvoModule.SyncRoot), from its first command to its last answer:
// threads may share KorvoModule objects. The order in which different
// threads' calls reach the module is theirs to arrange; hold SyncRoot across
// a raw Send and the Recv calls that read its answer.

using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace Korvo
{
    /// <summary>The two exports, as the module declares them: plain C functions
    /// with the cdecl calling convention, texts ended by a zero byte.</summary>
    public static class NativeMethods
    {
        public const string Library = "korvo";

        /// <summary>Carries out one command. The command must end with a zero byte.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern void SendString(byte[] command);

        /// <summary>The current answer: a pointer to the module's own text, valid until the
        /// next call of either function. Never null.</summary>
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern IntPtr RecvString();
    }

    /// <summary>Where an element carries arrows: bit 0 the first end, bit 1 the second.
    /// A link leads from first to second with Second alone, the other way with First
    /// alone, and nowhere with None or Both.</summary>
    [Flags]
    public enum Ends
    {
        None = 0,
        First = 1,
        Second = 2,
        Both = 3,
    }

    /// <summary>A link (from Links(), as seen from the side the pattern names).</summary>
    public struct Link : IEquatable<Link>
    {
        public readonly int First;
        public readonly Ends Ends;
        public readonly string Label;
        public readonly int Second;

        public Link(int first, Ends ends, string label, int second)
        {
            First = first;
            Ends = ends;
            Label = label;
            Second = second;
        }

        public bool Equals(Link other)
        {
            return First == other.First && Ends == other.Ends && Label == other.Label &&
                   Second == other.Second;
        }

        public override bool Equals(object other) { return other is Link && Equals((Link)other); }
        public override int GetHashCode() { return First * 31 + Second; }
        public override string ToString() { return $"Link({First}, {Ends}, \"{Label}\", {Second})"; }
    }

    /// <summary>A marker: a label and a value on one unit, with two arrow flags.</summary>
    public struct Marker : IEquatable<Marker>
    {
        public readonly int Unit;
        public readonly Ends Ends;
        public readonly string Label;
        public readonly string Value;

        public Marker(int unit, Ends ends, string label, string value)
        {
            Unit = unit;
            Ends = ends;
            Label = label;
            Value = value;
        }

        public bool Equals(Marker other)
        {
            return Unit == other.Unit && Ends == other.Ends && Label == other.Label &&
                   Value == other.Value;
        }

        public override bool Equals(object other) { return other is Marker && Equals((Marker)other); }
        public override int GetHashCode() { return Unit; }
        public override string ToString() { return $"Marker({Unit}, {Ends}, \"{Label}\", \"{Value}\")"; }
    }

    /// <summary>The call needs an active graph: make one with NewGraph().</summary>
    public class NoGraphException : InvalidOperationException
    {
        public NoGraphException() : base("no active graph: call NewGraph() first") { }
    }

    /// <summary>The module could not take a GETNET or GETMARKER command apart.</summary>
    public class MalformedQueryException : ArgumentException
    {
        public MalformedQueryException(string message) : base(message) { }
    }

    /// <summary>Way(): no marker has the start value, or none has the goal value (the
    /// start is checked first). End is "start" or "goal", Value the value given.</summary>
    public class NoMarkerException : KeyNotFoundException
    {
        public readonly string End;
        public readonly string Value;

        public NoMarkerException(string end, string value)
            : base("no marker has the " + end + " value \"" + value + "\"")
        {
            End = end;
            Value = value;
        }
    }

    /// <summary>The raw channel (Send, Recv, Query) and typed calls that quote the texts
    /// they send and take the answers apart.
    ///
    /// The calls that read an answer first drain any pending query texts and make the
    /// reply "FUNCTIONS:new" (HELP's answer, which no other command gives): the module
    /// leaves its reply unchanged when it ignores a command, and this is how the binding
    /// tells. The module's reply afterwards may therefore be "FUNCTIONS:new".</summary>
    public class KorvoModule
    {
        static readonly byte[] Sentinel = Encoding.ASCII.GetBytes("FUNCTIONS:new");
        // The runtime binds the name "korvo" to one library per process, so one lock.
        static readonly object Gate = new object();
        readonly Encoding encoding;
        // Once a graph is active one always is.
        bool hasGraph;

        public KorvoModule() : this(new UTF8Encoding(false)) { }

        /// <summary>Loads the module now (so that a missing library shows here, as a
        /// DllNotFoundException whose message says where it was looked for and how to
        /// name it) and talks to it with the given text encoding.</summary>
        public KorvoModule(Encoding encoding)
        {
            if (encoding == null) throw new ArgumentNullException("encoding");
            this.encoding = encoding;
            // A null command is ignored by the module: this only loads it.
            lock (Gate) NativeSend(null);
        }

        /// <summary>The lock that every call holds while it talks to the module, one for
        /// all KorvoModule objects. Hold it (lock (KorvoModule.SyncRoot)) around a raw
        /// Send and the Recv calls that read its answer.</summary>
        public static object SyncRoot { get { return Gate; } }

        // ---- the exports, with errors that say what to do -----------------------

        static string LoadHint()
        {
            string folder = AppDomain.CurrentDomain.BaseDirectory;
            if (Path.DirectorySeparatorChar == '\\')
                return "korvo.dll was looked for beside the program (" + folder +
                       ") and on PATH. " +
                       "Copy korvo.dll (bin/ of the win32 zip) beside the .exe; the process must " +
                       "be 32-bit (platform target x86).";
            string path = Environment.GetEnvironmentVariable("LD_LIBRARY_PATH");
            return "libkorvo.so was looked for beside the program (" + folder +
                   "), on LD_LIBRARY_PATH (" + (string.IsNullOrEmpty(path) ? "not set" : path) +
                   ") and in the system's library folders. Run the program with " +
                   "LD_LIBRARY_PATH=/path/to/korvo/lib (the lib folder of an installation, " +
                   "build/bin in a source tree), or put libkorvo.so beside it.";
        }

        static Exception LoadFailure(Exception error)
        {
            if (error is DllNotFoundException)
                return new DllNotFoundException("cannot load the Korvo module: " + LoadHint(),
                                                error);
            if (error is BadImageFormatException)
                return new BadImageFormatException("korvo.dll is a 32-bit DLL and this process " +
                                                   "is 64-bit: set the platform target to x86",
                                                   error);
            return new EntryPointNotFoundException("the library loaded as \"korvo\" is not a " +
                                                   "Korvo module: " + error.Message, error);
        }

        static void NativeSend(byte[] command)
        {
            try { NativeMethods.SendString(command); }
            catch (Exception error) when (error is DllNotFoundException ||
                                          error is BadImageFormatException ||
                                          error is EntryPointNotFoundException)
            {
                throw LoadFailure(error);
            }
        }

        static IntPtr NativeRecv()
        {
            try { return NativeMethods.RecvString(); }
            catch (Exception error) when (error is DllNotFoundException ||
                                          error is BadImageFormatException ||
                                          error is EntryPointNotFoundException)
            {
                throw LoadFailure(error);
            }
        }

        // ---- raw channel -------------------------------------------------------

        /// <summary>Carries out one command given as bytes (without the ending zero).</summary>
        public void SendBytes(byte[] command)
        {
            if (command == null) throw new ArgumentNullException("command");
            if (Array.IndexOf(command, (byte)0) >= 0)
                throw new ArgumentException("a text sent to the module cannot hold a zero byte");
            var ended = new byte[command.Length + 1];
            Buffer.BlockCopy(command, 0, ended, 0, command.Length);
            lock (Gate) NativeSend(ended);
        }

        public void Send(string command)
        {
            if (command == null) throw new ArgumentNullException("command");
            SendBytes(encoding.GetBytes(command));
        }

        /// <summary>The next answer text's bytes, copied out of the module.</summary>
        public byte[] RecvBytes()
        {
            lock (Gate)
            {
                IntPtr text = NativeRecv();
                int length = 0;
                while (Marshal.ReadByte(text, length) != 0) length++;
                var bytes = new byte[length];
                Marshal.Copy(text, bytes, 0, length);
                return bytes;
            }
        }

        public string Recv() { return encoding.GetString(RecvBytes()); }

        static bool Same(byte[] a, byte[] b)
        {
            if (a.Length != b.Length) return false;
            for (int i = 0; i < a.Length; i++)
                if (a[i] != b[i]) return false;
            return true;
        }

        static readonly byte[] Help = Encoding.ASCII.GetBytes("HELP\0");

        void Settle()
        {
            do NativeSend(Help); while (!Same(RecvBytes(), Sentinel));
        }

        List<byte[]> AnswerLines(byte[] command)
        {
            var lines = new List<byte[]>();
            lock (Gate)
            {
                Settle();
                SendBytes(command);
                byte[] countText = RecvBytes();
                int count;
                if (Same(countText, Sentinel) ||
                    !int.TryParse(Encoding.ASCII.GetString(countText), out count) || count < 0)
                    throw new MalformedQueryException("the module could not take the query apart");
                for (int i = 0; i < count; i++) lines.Add(RecvBytes());
            }
            // The module hands the lines over from the last found to the first.
            lines.Reverse();
            return lines;
        }

        /// <summary>Sends a GETNET or GETMARKER command and returns its result lines as the
        /// module wrote them, in the order the elements were added; none without a graph.
        /// Texts still pending from an earlier query are read and dropped first.</summary>
        public List<string> Query(string command)
        {
            if (!command.StartsWith("GETNET", StringComparison.Ordinal) &&
                !command.StartsWith("GETMARKER", StringComparison.Ordinal))
                throw new ArgumentException("Query() takes GETNET and GETMARKER commands");
            var lines = new List<string>();
            foreach (byte[] line in AnswerLines(encoding.GetBytes(command)))
                lines.Add(encoding.GetString(line));
            return lines;
        }

        // ---- graphs and units --------------------------------------------------

        byte[] NumberReply(string command)
        {
            lock (Gate)
            {
                Settle();
                SendBytes(Encoding.ASCII.GetBytes(command));
                return RecvBytes();
            }
        }

        /// <summary>The active graph's number; 0 before the first NewGraph().</summary>
        public int ActiveGraph
        {
            get
            {
                int number = int.Parse(Encoding.ASCII.GetString(NumberReply("getActivNumber")));
                if (number > 0) hasGraph = true;
                return number;
            }
        }

        /// <summary>Creates an empty graph, makes it active and returns its number.</summary>
        public int NewGraph()
        {
            lock (Gate)
            {
                Send("new");
                return ActiveGraph;
            }
        }

        void NeedGraph()
        {
            if (!hasGraph && ActiveGraph == 0) throw new NoGraphException();
        }

        /// <summary>A unit number that the active graph does not use yet.</summary>
        public int NewUnit()
        {
            NeedGraph();
            byte[] answer = NumberReply("getNewUnitNumber");
            if (answer.Length == 0)
                throw new OverflowException("the active graph has no unit numbers left");
            return int.Parse(Encoding.ASCII.GetString(answer));
        }

        // ---- building ----------------------------------------------------------

        /// <summary>The quoted form in which commands take any text.</summary>
        public static byte[] Quote(byte[] text)
        {
            var quoted = new List<byte>(text.Length + 2);
            quoted.Add((byte)'"');
            foreach (byte b in text)
            {
                if (b == (byte)'"' || b == (byte)'\\') quoted.Add((byte)'\\');
                quoted.Add(b);
            }
            quoted.Add((byte)'"');
            return quoted.ToArray();
        }

        byte[] Quoted(string text, string name)
        {
            if (text == null) throw new ArgumentNullException(name);
            return Quote(encoding.GetBytes(text));
        }

        static byte[] Join(params object[] parts)
        {
            var all = new List<byte>();
            foreach (object part in parts)
            {
                var bytes = part as byte[];
                all.AddRange(bytes ?? Encoding.ASCII.GetBytes((string)part));
            }
            return all.ToArray();
        }

        static string FirstEnd(Ends ends) { return (ends & Ends.First) != 0 ? "<" : "-"; }
        static string SecondEnd(Ends ends) { return (ends & Ends.Second) != 0 ? ">" : "-"; }

        static void CheckEnds(Ends ends)
        {
            if (ends < Ends.None || ends > Ends.Both) throw new ArgumentOutOfRangeException("ends");
        }

        /// <summary>Adds a link between units first and second. By default it carries an
        /// arrow at its second end, so it leads from first to second.</summary>
        public void AddLink(int first, string label, int second, Ends ends = Ends.Second)
        {
            CheckEnds(ends);
            byte[] command = Join("NET(", first.ToString(), ",", FirstEnd(ends), ",",
                                  Quoted(label, "label"), ",", SecondEnd(ends), ",",
                                  second.ToString(), ")");
            NeedGraph();
            SendBytes(command);
        }

        /// <summary>Adds a marker with label and value on unit.</summary>
        public void AddMarker(int unit, string label, string value, Ends ends = Ends.None)
        {
            CheckEnds(ends);
            byte[] command = Join("MARKER(", unit.ToString(), ",", FirstEnd(ends), ",",
                                  Quoted(label, "label"), ",", SecondEnd(ends), ",",
                                  Quoted(value, "value"), ")");
            NeedGraph();
            SendBytes(command);
        }

        // ---- queries -----------------------------------------------------------

        static string UnitSlot(int? unit, string name)
        {
            if (unit == null) return "";
            if (unit < 0)
                throw new ArgumentOutOfRangeException(name, "the module cannot look for a negative unit");
            return unit.Value.ToString();
        }

        static string EndSlot(bool? arrow, string mark)
        {
            return arrow == null ? "" : arrow.Value ? mark : "-";
        }

        /// <summary>The links of the active graph that fit the pattern, in the order they
        /// were added. A null argument matches anything. A link that touches a given unit
        /// with its other end comes turned round, as seen from the pattern's side.</summary>
        public List<Link> Links(int? first = null, bool? firstArrow = null, string label = null,
                                bool? secondArrow = null, int? second = null)
        {
            byte[] command = Join("GETNET(", UnitSlot(first, "first"), ",", EndSlot(firstArrow, "<"),
                                  ",", label == null ? new byte[0] : Quoted(label, "label"), ",",
                                  EndSlot(secondArrow, ">"), ",", UnitSlot(second, "second"), ")");
            NeedGraph();
            var found = new List<Link>();
            foreach (byte[] line in AnswerLines(command))
            {
                var read = new Fields(line, encoding);
                int unit1 = first ?? read.Unit();
                bool arrow1 = firstArrow ?? read.Arrow();
                string text = label ?? read.Text();
                bool arrow2 = secondArrow ?? read.Arrow();
                int unit2 = second ?? read.Unit();
                read.Done();
                found.Add(new Link(unit1, (arrow1 ? Ends.First : 0) | (arrow2 ? Ends.Second : 0),
                                   text, unit2));
            }
            return found;
        }

        /// <summary>The markers of the active graph that fit the pattern, in the order they
        /// were added; null matches anything.</summary>
        public List<Marker> Markers(int? unit = null, bool? firstArrow = null, string label = null,
                                    bool? secondArrow = null, string value = null)
        {
            byte[] command = Join("GETMARKER(", UnitSlot(unit, "unit"), ",", EndSlot(firstArrow, "<"),
                                  ",", label == null ? new byte[0] : Quoted(label, "label"), ",",
                                  EndSlot(secondArrow, ">"), ",",
                                  value == null ? new byte[0] : Quoted(value, "value"), ")");
            NeedGraph();
            var found = new List<Marker>();
            foreach (byte[] line in AnswerLines(command))
            {
                var read = new Fields(line, encoding);
                int at = unit ?? read.Unit();
                bool arrow1 = firstArrow ?? read.Arrow();
                string text = label ?? read.Text();
                bool arrow2 = secondArrow ?? read.Arrow();
                string held = value ?? read.Text();
                read.Done();
                found.Add(new Marker(at, (arrow1 ? Ends.First : 0) | (arrow2 ? Ends.Second : 0),
                                     text, held));
            }
            return found;
        }

        /// <summary>A shortest chain of units, following the arrows of links, from a unit
        /// with a marker whose value is start to one with a marker whose value is goal;
        /// null when there is none. Throws NoMarkerException when no marker has the start
        /// value or none has the goal value.</summary>
        public int[] Way(string start, string goal)
        {
            byte[] command = Join("GETWAY(", Quoted(start, "start"), ",", Quoted(goal, "goal"), ")");
            string answer;
            lock (Gate)
            {
                NeedGraph();
                Settle();
                SendBytes(command);
                answer = Encoding.ASCII.GetString(RecvBytes());
                if (answer == "NOWAY") return null;
                // The command is well formed and a graph is active, so the module left its
                // reply as it was because a value has no marker.
                if (answer == "FUNCTIONS:new")
                {
                    if (Markers(value: start).Count == 0)
                        throw new NoMarkerException("start", start);
                    throw new NoMarkerException("goal", goal);
                }
                // "0" is the answer both without a graph and for the chain of unit 0
                // alone, which needs a start marker on unit 0.
                if (answer == "0")
                    return Markers(unit: 0, value: start).Count > 0 ? new[] { 0 } : null;
            }
            string[] units = answer.Split(',');
            var way = new int[units.Length];
            for (int i = 0; i < units.Length; i++) way[i] = int.Parse(units[i]);
            return way;
        }

        /// <summary>Reads the fields of one result line in the order the module wrote
        /// them: units as decimal text, ends as one byte, texts quoted.</summary>
        class Fields
        {
            readonly byte[] line;
            readonly Encoding encoding;
            int at;

            public Fields(byte[] line, Encoding encoding)
            {
                this.line = line;
                this.encoding = encoding;
            }

            Exception Unexpected()
            {
                return new FormatException("unexpected result line " + encoding.GetString(line));
            }

            void Separator()
            {
                if (at == line.Length) return;
                if (line[at] != (byte)',') throw Unexpected();
                at++;
            }

            public int Unit()
            {
                int end = Array.IndexOf(line, (byte)',', at);
                if (end < 0) end = line.Length;
                int value;
                if (!int.TryParse(Encoding.ASCII.GetString(line, at, end - at), out value))
                    throw Unexpected();
                at = end;
                Separator();
                return value;
            }

            public bool Arrow()
            {
                if (at >= line.Length) throw Unexpected();
                byte b = line[at++];
                if (b != (byte)'<' && b != (byte)'>' && b != (byte)'-') throw Unexpected();
                Separator();
                return b != (byte)'-';
            }

            public string Text()
            {
                if (at >= line.Length || line[at] != (byte)'"') throw Unexpected();
                var text = new List<byte>();
                for (at++; ; at++)
                {
                    if (at >= line.Length) throw Unexpected();
                    byte b = line[at];
                    if (b == (byte)'"') break;
                    if (b == (byte)'\\' && ++at >= line.Length) throw Unexpected();
                    text.Add(line[at]);
                }
                at++;
                Separator();
                return encoding.GetString(text.ToArray());
            }

            public void Done()
            {
                if (at != line.Length) throw Unexpected();
            }
        }
    }
}
