// The .NET binding's tests, run with Mono against the library of the build under
// test. Requests are also sealed here with System.Security.Cryptography, from the
// documented wire format, as an oracle independent of the library. Mono has neither
// X25519 nor AES-GCM: sealed requests are checked against RFC 7748's keys and a
// request that the Python tests' oracle (the cryptography package) sealed.
//
// Usage: ShortCodeTests.exe EXPECTED-LIBRARY-PATH [--leak-check CALLS [--control]]
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Security.Cryptography;
using System.Text;
using System.Threading.Tasks;
using DIvOvivaZezo;

internal static class ShortCodeTests
{
    private static int failures;

    private static readonly Dictionary<string, string> Paths = new Dictionary<string, string> {
        { "bitanswer activation", "/Activation/linuxActive?request=" },
        { "bitanswer return", "/Activation/linuxReturn?request=" },
        { "fno activation", "/Activation/FnoActive?request=" },
        { "fno return", "/Activation/FnoReturn?request=" },
    };

    private static int Main(string[] args)
    {
        if (args.Length >= 3 && args[1] == "--leak-check")
            return LeakCheck(int.Parse(args[2]), args.Length == 4 && args[3] == "--control");
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: ShortCodeTests.exe EXPECTED-LIBRARY-PATH [--leak-check CALLS [--control]]");
            return 2;
        }
        Case("the library under test is the one loaded", () => LoadedLibrary(args[0]));
        Case("bitanswer round trips", BitanswerRoundTrips);
        Case("fno round trips", FnoRoundTrips);
        Case("independently sealed requests open", IndependentlySealed);
        Case("texts cross as UTF-8, invalid bytes replaced, the bytes as they stand", Utf8);
        Case("bad arguments are argument exceptions", BadArguments);
        Case("each refusal is a ShortCodeException with the library's message", Refusals);
        Case("many threads build and open at once", Threads);
        Case("a request sealed by another implementation opens, for RFC 7748's keys", SealedVector);
        Case("sealed round trips, key pairs and key rings", SealedRoundTrips);
        Console.WriteLine(failures == 0 ? "all cases passed" : failures + " case(s) FAILED");
        return failures == 0 ? 0 : 1;
    }

    private static void Case(string name, Action test)
    {
        try
        {
            test();
            Console.WriteLine("ok      " + name);
        }
        catch (Exception e)
        {
            ++failures;
            Console.WriteLine("FAILED  " + name + ": " + e);
        }
    }

    private static void Expect(bool condition, string what)
    {
        if (!condition) throw new Exception("expected " + what);
    }

    private static void Equal<T>(T expected, T actual, string what)
    {
        if (!EqualityComparer<T>.Default.Equals(expected, actual))
            throw new Exception(what + ": expected \"" + expected + "\", got \"" + actual + "\"");
    }

    private static void LoadedLibrary(string expected)
    {
        Expect(ShortCode.Version.Length > 0 && char.IsDigit(ShortCode.Version[0]), "a version");
        Expect(ShortCode.ServiceAddress.StartsWith("https://"), "an HTTPS service address");
        if (!File.Exists("/proc/self/maps")) return;
        var mapped = File.ReadAllLines("/proc/self/maps").Where(line => line.Contains("DIvOvivaZezo") &&
                                                                       !line.Contains(".Net.dll") &&
                                                                       !line.Contains(".exe"))
                         .Select(line => line.Substring(line.IndexOf('/'))).Distinct().ToList();
        Equal(1, mapped.Count, "mapped native libraries (" + string.Join(", ", mapped) + ")");
        Equal(Path.GetFullPath(expected), mapped[0], "the native library");
    }

    // ---- the oracle: the documented payloads and envelope

    private static string IdentifyCode(byte[] text)
    {
        uint crc = 0xFFFFFFFF;
        foreach (byte b in text)
        {
            crc ^= b;
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        }
        return ((~crc) & 0x7FFFFFFF).ToString();
    }

    private static byte[] Bytes(string text) { return Encoding.UTF8.GetBytes(text); }

    private static byte[] Join(params byte[][] parts) { return parts.SelectMany(p => p).ToArray(); }

    private static byte[] BitanswerPayload(byte[] text)
    {
        return Join(Bytes("requestInfo:"), text, Bytes(",identifyCode:" + IdentifyCode(text)));
    }

    private static string FnoPayload(string requestCode, string licenseCode, string machineId, string productName)
    {
        return "{\"requestCode\": \"" + requestCode + "\",\"licenseCode\": \"" + licenseCode +
               "\",\"identifyCode\": \"" + IdentifyCode(Bytes(requestCode + licenseCode)) + "\",\"machineId\": \"" +
               machineId + "\",\"productName\": \"" + productName + "\"}";
    }

    private static byte[] Key(string seed)
    {
        using (var sha = SHA256.Create())
        {
            string digestText = Convert.ToBase64String(sha.ComputeHash(Bytes(seed)));
            return Bytes(digestText.Replace('+', '-').Replace('/', '_').Substring(0, 16));
        }
    }

    // Request data, padded with PKCS#7, or with padByte in its place when given.
    private static string Seal(string seed, byte[] payload, byte? padByte = null)
    {
        int p = 16 - payload.Length % 16;
        byte[] padded = Join(payload, Enumerable.Repeat(padByte ?? (byte)p, p).ToArray());
        using (var aes = Aes.Create())
        {
            aes.Mode = CipherMode.CBC;
            aes.Padding = PaddingMode.None;
            using (var encryptor = aes.CreateEncryptor(Key(seed), Key(seed)))
            {
                byte[] body = encryptor.TransformFinalBlock(padded, 0, padded.Length);
                return seed + Convert.ToBase64String(body).Replace('+', '-').Replace('/', '_');
            }
        }
    }

    private static byte[] OpenData(string data)
    {
        string body = data.Substring(4).Replace('-', '+').Replace('_', '/');
        using (var aes = Aes.Create())
        {
            aes.Mode = CipherMode.CBC;
            aes.Padding = PaddingMode.PKCS7;
            using (var decryptor = aes.CreateDecryptor(Key(data.Substring(0, 4)), Key(data.Substring(0, 4))))
            {
                byte[] cipher = Convert.FromBase64String(body);
                return decryptor.TransformFinalBlock(cipher, 0, cipher.Length);
            }
        }
    }

    private static string DataOf(string address, string pathName)
    {
        string prefix = ShortCode.ServiceAddress + Paths[pathName];
        Expect(address.StartsWith(prefix), address + " to start with " + prefix);
        string data = address.Substring(prefix.Length);
        Expect(data.Length > 4 && data.Substring(0, 4).All(c => (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')),
               "a seed of 4 letters in " + data);
        return data;
    }

    // ---- the cases

    private static void BitanswerRoundTrips()
    {
        foreach (RequestKind kind in new[] { RequestKind.Activation, RequestKind.Return })
        {
            const string text = "BITANSWER-REQUEST-TEXT\r\n with spaces";
            string address = ShortCode.BitanswerAddress(text, kind);
            string data = DataOf(address, "bitanswer " + kind.ToString().ToLowerInvariant());
            Equal(Encoding.UTF8.GetString(BitanswerPayload(Bytes(text))), Encoding.UTF8.GetString(OpenData(data)),
                  "payload (oracle)");

            OpenedRequest opened = ShortCode.Open(address);
            Equal(Backend.Bitanswer, opened.Backend, "backend");
            Equal<RequestKind?>(kind, opened.Kind, "kind");
            Equal(data.Substring(0, 4), opened.Seed, "seed");
            Equal(Encoding.UTF8.GetString(BitanswerPayload(Bytes(text))), opened.Payload, "payload");
            Equal("requestInfo,identifyCode", string.Join(",", opened.Fields.Keys.OrderBy(k => k.Length)), "fields");
            Equal(text, opened.Fields["requestInfo"], "requestInfo");
            Equal(IdentifyCode(Bytes(text)), opened.Fields["identifyCode"], "identifyCode");
        }
        Equal<RequestKind?>(RequestKind.Activation, ShortCode.Open(ShortCode.BitanswerAddress("t")).Kind, "default kind");
    }

    private static void FnoRoundTrips()
    {
        foreach (RequestKind kind in new[] { RequestKind.Activation, RequestKind.Return })
        {
            string address = ShortCode.FnoAddress("RC-1", "LC-2", "host-7", "Viewer Pro", kind);
            string data = DataOf(address, "fno " + kind.ToString().ToLowerInvariant());
            string payload = FnoPayload("RC-1", "LC-2", "host-7", "Viewer Pro");
            Equal(payload, Encoding.UTF8.GetString(OpenData(data)), "payload (oracle)");

            OpenedRequest opened = ShortCode.Open(address);
            Equal(Backend.Fno, opened.Backend, "backend");
            Equal<RequestKind?>(kind, opened.Kind, "kind");
            Equal(payload, opened.Payload, "payload");
            Equal(5, opened.Fields.Count, "field count");
            Equal("RC-1|LC-2|host-7|Viewer Pro",
                  string.Join("|", new[] { "requestCode", "licenseCode", "machineId", "productName" }
                                       .Select(name => opened.Fields[name])), "fields");
        }
        Equal("", ShortCode.Open(ShortCode.FnoAddress("RC", "", "m", "p", RequestKind.Return)).Fields["licenseCode"],
              "empty licence code of a return");
    }

    private static void IndependentlySealed()
    {
        var sealedRequests = new[] {
            new { Path = "bitanswer activation", Payload = BitanswerPayload(Bytes("sample")) },
            new { Path = "bitanswer return", Payload = BitanswerPayload(Bytes("a,identifyCode:1")) },
            new { Path = "fno activation", Payload = Bytes(FnoPayload("R\",", "L", "m\",", "p")) },
            new { Path = "fno return", Payload = Bytes(FnoPayload("RC", "", "", "")) },
        };
        foreach (var request in sealedRequests)
        {
            string data = Seal("AbCd", request.Payload);
            foreach (bool withPath in new[] { true, false })
            {
                OpenedRequest opened = ShortCode.Open(withPath ? ShortCode.ServiceAddress + Paths[request.Path] + data : data);
                Equal(request.Path.StartsWith("fno") ? Backend.Fno : Backend.Bitanswer, opened.Backend, "backend");
                RequestKind? kind = request.Path.EndsWith("return") ? RequestKind.Return : RequestKind.Activation;
                Equal(withPath ? kind : null, opened.Kind, "kind");
                Equal("AbCd", opened.Seed, "seed");
                Equal(Encoding.UTF8.GetString(request.Payload), opened.Payload, "payload");
            }
        }
        Equal("sample", ShortCode.Open("AbCdd5iZaSUJ1_kzj-oe-HIqGimspfTezGQZAs0P7jHGjHlASoSAEN55j2zroU_BArAl")
                             .Fields["requestInfo"], "the published example");
    }

    private static void Utf8()
    {
        const string text = "Z\u00fcrich \u2603 \U0001F511";
        Equal(text, ShortCode.Open(ShortCode.BitanswerAddress(text)).Fields["requestInfo"], "non-ASCII round trip");
        OpenedRequest fno = ShortCode.Open(ShortCode.FnoAddress("R", "L", text, "\u00e9t\u00e9"));
        Equal(text, fno.Fields["machineId"], "machineId");
        Equal("\u00e9t\u00e9", fno.Fields["productName"], "productName");

        // A request text that is not UTF-8 (sealed here) reads with replacement characters.
        byte[] notUtf8 = { 0xFF, 0xFE, 0x80, (byte)' ', (byte)'c', (byte)'a', (byte)'f', 0xC3, 0xA9 };
        OpenedRequest opened = ShortCode.Open(Seal("WxYz", BitanswerPayload(notUtf8)));
        Equal("\uFFFD\uFFFD\uFFFD caf\u00e9", opened.Fields["requestInfo"], "replaced bytes");

        // The bytes as they stand, in copies the caller may change.
        Expect(opened.GetFieldBytes("requestInfo").SequenceEqual(notUtf8), "the request text's bytes");
        Expect(opened.GetPayloadBytes().SequenceEqual(BitanswerPayload(notUtf8)), "the payload's bytes");
        opened.GetPayloadBytes()[0] = (byte)'X';
        opened.GetFieldBytes("requestInfo")[0] = (byte)'X';
        Expect(opened.GetPayloadBytes()[0] == (byte)'r' && opened.GetFieldBytes("requestInfo")[0] == 0xFF,
               "the request unchanged by a change to a copy");
        Throws<KeyNotFoundException>(() => opened.GetFieldBytes("machineId"), "a field outside the layout");
    }

    private static void Throws<T>(Action call, string what) where T : Exception
    {
        try
        {
            call();
        }
        catch (T)
        {
            return;
        }
        throw new Exception(what + ": expected " + typeof(T).Name);
    }

    private static void BadArguments()
    {
        Throws<ArgumentNullException>(() => ShortCode.BitanswerAddress(null), "null text");
        Throws<ArgumentNullException>(() => ShortCode.FnoAddress("RC", "LC", null, "p"), "null machine id");
        Throws<ArgumentNullException>(() => ShortCode.Open(null), "null address");
        Throws<ArgumentException>(() => ShortCode.BitanswerAddress("a\0b"), "NUL in text");
        Throws<ArgumentException>(() => ShortCode.FnoAddress("RC", "LC", "m", "p\0"), "NUL in product name");
        Throws<ArgumentException>(() => ShortCode.Open("AbCd\0"), "NUL in address");
        Throws<ArgumentException>(() => ShortCode.BitanswerAddress("a\uD800b"), "a lone surrogate");
        Throws<ArgumentNullException>(() => new KeyRing(null), "no key texts");
        Throws<ArgumentNullException>(() => new KeyRing(Bytes(BobPrivate), null), "a null key text");
        Throws<ArgumentException>(() => new KeyRing(new byte[] { 0x41, 0 }), "NUL in a key text");
        Throws<ArgumentNullException>(() => ShortCode.SealedBitanswerAddress(null, "t"), "no public key");
    }

    private static string PathOf(string name) { return ShortCode.ServiceAddress + Paths[name]; }

    private static void Refusals()
    {
        const string ambiguousMachineId = "m\",\"productName\": \"x";
        var refusals = new[] {
            new { Status = Status.Argument, Call = (Action)(() => ShortCode.BitanswerAddress("t", (RequestKind)2)) },
            new { Status = Status.Empty, Call = (Action)(() => ShortCode.BitanswerAddress("")) },
            new { Status = Status.Empty, Call = (Action)(() => ShortCode.FnoAddress("RC", "", "m", "p")) },
            new { Status = Status.NotRequest,
                  Call = (Action)(() => ShortCode.Open("https://shortcode.example.com/Activation/linuxActive?x=1")) },
            new { Status = Status.DoesNotOpen,
                  Call = (Action)(() => ShortCode.Open(Seal("AbCd", BitanswerPayload(Bytes("t")), 0))) },
            new { Status = Status.Layout, Call = (Action)(() => ShortCode.Open(Seal("AbCd", Bytes("hello")))) },
            new { Status = Status.IdentifyCode,
                  Call = (Action)(() => ShortCode.Open(Seal("AbCd", Bytes("requestInfo:t,identifyCode:1")))) },
            new { Status = Status.Path,
                  Call = (Action)(() => ShortCode.Open(PathOf("bitanswer activation") +
                                                       Seal("AbCd", Bytes(FnoPayload("RC", "LC", "m", "p"))))) },
            new { Status = Status.Ambiguous, Call = (Action)(() => ShortCode.FnoAddress("RC", "LC", ambiguousMachineId, "p")) },
            new { Status = Status.Ambiguous,
                  Call = (Action)(() => ShortCode.Open(Seal("AbCd", Bytes(FnoPayload("RC", "LC", ambiguousMachineId, "p"))))) },
            new { Status = Status.NoKeyRing,
                  Call = (Action)(() => ShortCode.Open(PathOf("fno activation") + SealedForBob)) },
            new { Status = Status.UnknownKey,
                  Call = (Action)(() => ShortCode.Open(PathOf("fno activation") + SealedForBob,
                                                       new KeyRing(Bytes(AlicePrivate)))) },
            new { Status = Status.Key,
                  Call = (Action)(() => ShortCode.SealedFnoAddress(BobPublic.Substring(1), "RC", "LC", "m", "p")) },
            new { Status = Status.Key, Call = (Action)(() => new KeyRing(Bytes(BobPrivate), Bytes("no key"))) },
            new { Status = Status.Key, Call = (Action)(() => ShortCode.KeyIdOf(BobPublic + "A")) },
            new { Status = Status.DuplicateKey,
                  Call = (Action)(() => new KeyRing(Bytes(BobPrivate), Bytes(BobPrivate + "\r\n"))) },
            new { Status = Status.Empty, Call = (Action)(() => new KeyRing()) },
        };
        foreach (var refusal in refusals)
        {
            try
            {
                refusal.Call();
                throw new Exception("expected a ShortCodeException with status " + refusal.Status);
            }
            catch (ShortCodeException e)
            {
                Equal(refusal.Status, e.Status, "status");
                Expect(e.Message.Length > 0 && e.Message == ShortCode.StatusText(e.Status),
                       "the library's message, got \"" + e.Message + "\"");
            }
        }
        // A C# enum holds any int: a value that names no status has the library's answer for it.
        Equal("unknown status", ShortCode.StatusText((Status)46), "the text of no status");
    }

    // RFC 7748, section 6.1: Alice's and Bob's X25519 keys, as key texts (base64url of the 32 bytes).
    private const string AlicePrivate = "dwdtCnMYpX08FsFyUbJmRd9ML4frwJkqsXf7pR25LCo";
    private const string BobPrivate = "XasIfmJKikt54X-Lg4AO5m87sSkmGLb9HC-LJ_-I4Os";
    private const string BobPublic = "3p7bfXt9wbTTW2HC7OQ1Nz-DQ8hbeGdNrfx-FG-IK08";
    // FnoPayload("RC-1", "LC-2", "host-7", "Viewer Pro") sealed for Bob's public key under
    // /Activation/FnoActive, with Alice's key as the ephemeral one, by
    // bindings/python/tests/independent_sealing.py (seal_data).
    private const string SealedForBob =
        "2815WFoUg8AmJMKdUdIt93LQ-91oNvzoNJjga9OukqY6qm05qkH0Q-AQo6ySC_Iv7JXtUcfoVZacKM1UxzxzkqlWeTa_Kkv7XJqPAZL2VSjj" +
        "Y_WJUO5TyfrWk7LvCfSPxj5gWxAfsC2nVJSnBC16OOfIY5k0JOgGH6HT7PhuC_FQRqQYu8pH8fybQOJLR5-rjNoaVzWDsSYEz4R9s7Bj7nJAn" +
        "eTJHBhfkK68lY3qxr4w";

    private static string KeyIdByHand(string publicKey)
    {
        string base64 = publicKey.Replace('-', '+').Replace('_', '/') + "=";
        using (var sha = SHA256.Create())
        {
            byte[] digest = sha.ComputeHash(Convert.FromBase64String(base64));
            return string.Concat(digest.Take(4).Select(b => b.ToString("x2")));
        }
    }

    private static Status StatusOf(Action call)
    {
        try
        {
            call();
        }
        catch (ShortCodeException e)
        {
            return e.Status;
        }
        return Status.Ok;
    }

    private static void SealedVector()
    {
        Equal(BobPublic, ShortCode.PublicKeyOf(Bytes(BobPrivate)), "Bob's public key (RFC 7748)");
        Equal(BobPublic, ShortCode.PublicKeyOf(Bytes(BobPrivate + "\n")), "the same, from a key file's text");
        Equal(KeyIdByHand(BobPublic), ShortCode.KeyIdOf(BobPublic), "the key id");
        using (var bob = new KeyRing(Bytes(BobPrivate)))
        using (var alice = new KeyRing(Bytes(AlicePrivate)))
        {
            string address = PathOf("fno activation") + SealedForBob;
            OpenedRequest opened = ShortCode.Open(address, bob);
            Expect(opened.Sealed && opened.Seed == null, "a sealed request, without a seed");
            Equal(KeyIdByHand(BobPublic), opened.KeyId, "the key id it was sealed for");
            Equal(FnoPayload("RC-1", "LC-2", "host-7", "Viewer Pro"), opened.Payload, "payload");
            Equal<RequestKind?>(RequestKind.Activation, opened.Kind, "kind");
            Equal(Status.DoesNotOpen, StatusOf(() => ShortCode.Open(PathOf("fno return") + SealedForBob, bob)),
                  "under another path");
            Equal(Status.Path, StatusOf(() => ShortCode.Open(SealedForBob, bob)), "bare sealed data");
            Equal(Status.NoKeyRing, StatusOf(() => ShortCode.Open(address)), "without a key ring");
            Equal(Status.UnknownKey, StatusOf(() => ShortCode.Open(address, alice)), "for a key not in the ring");
        }
    }

    private static void SealedRoundTrips()
    {
        using (KeyPair old = ShortCode.GenerateKeyPair())
        using (KeyPair current = ShortCode.GenerateKeyPair())
        {
            Equal(current.PublicKey, ShortCode.PublicKeyOf(current.PrivateKey), "the public key of the private one");
            Expect(!old.PrivateKey.SequenceEqual(current.PrivateKey), "two key pairs differ");
            using (var ring = new KeyRing(old.PrivateKey, current.PrivateKey))
            {
                foreach (KeyPair pair in new[] { old, current })
                {
                    foreach (RequestKind kind in new[] { RequestKind.Activation, RequestKind.Return })
                    {
                        string address = ShortCode.SealedBitanswerAddress(pair.PublicKey, "t \u00e9", kind);
                        OpenedRequest bitanswer = ShortCode.Open(address, ring);
                        Equal("t \u00e9", bitanswer.Fields["requestInfo"], "requestInfo");
                        Equal<RequestKind?>(kind, bitanswer.Kind, "kind");
                        Equal(ShortCode.KeyIdOf(pair.PublicKey), bitanswer.KeyId, "key id");
                        string fno = ShortCode.SealedFnoAddress(pair.PublicKey, "RC", "LC", "m", "p", kind);
                        Expect(fno.StartsWith(PathOf("fno " + kind.ToString().ToLowerInvariant()) + "2"),
                               "a sealed address: " + fno);
                        OpenedRequest opened = ShortCode.Open(fno, ring);
                        Equal("RC|LC|m|p", string.Join("|", new[] { "requestCode", "licenseCode", "machineId",
                                                                    "productName" }.Select(name => opened.Fields[name])),
                              "fields");
                    }
                }
                Expect(!ShortCode.Open(ShortCode.BitanswerAddress("t"), ring).Sealed, "unsealed requests open too");
                ring.Dispose();
                Throws<ObjectDisposedException>(() => ShortCode.Open(ShortCode.BitanswerAddress("t"), ring),
                                                "a disposed ring");
            }
            byte[] privateKey = current.PrivateKey;
            current.Dispose();
            Expect(privateKey.All(b => b == 0), "a disposed key pair's private key overwritten");
        }
        Equal(null, ShortCode.SealingKey, "no key compiled into the library under test");
    }

    private static void Threads()
    {
        int wrong = 0;
        Parallel.For(0, 4000, new ParallelOptions { MaxDegreeOfParallelism = 8 }, i => {
            string text = "request " + i + " \u00e9";
            var kind = (RequestKind)(i % 4 / 2);
            OpenedRequest opened;
            if (i % 2 == 1)
            {
                opened = ShortCode.Open(ShortCode.BitanswerAddress(text, kind));
                if (opened.Fields["requestInfo"] != text || opened.Kind != kind) System.Threading.Interlocked.Increment(ref wrong);
                return;
            }
            string address = ShortCode.FnoAddress(text, "LC", "m", "p", kind);
            opened = ShortCode.Open(address);
            if (opened.Fields["requestCode"] != text || opened.Kind != kind) System.Threading.Interlocked.Increment(ref wrong);
            try
            {
                ShortCode.Open(address.Substring(0, address.Length - 4));
            }
            catch (ShortCodeException)
            {
            }
        });
        Equal(0, wrong, "wrong results");
    }

    // Every call path, many times over; the resident size must not grow with the calls.
    // The control leaks two addresses' worth of native memory per round, which must show.
    private static int LeakCheck(int calls, bool control)
    {
        string fno = ShortCode.FnoAddress("RC", "LC", "m", "p");
        KeyPair key = ShortCode.GenerateKeyPair();
        var keyRing = new KeyRing(key.PrivateKey);
        Action round = () => {
            ShortCode.Open(ShortCode.SealedFnoAddress(key.PublicKey, "RC", "LC", "m", "p"), keyRing);
            ShortCode.GenerateKeyPair().Dispose();
            new KeyRing(key.PrivateKey).Dispose();
            ShortCode.PublicKeyOf(key.PrivateKey);
            ShortCode.Open(ShortCode.BitanswerAddress("request text"));
            ShortCode.Open(fno);
            try
            {
                ShortCode.BitanswerAddress("");
            }
            catch (ShortCodeException)
            {
            }
            try
            {
                ShortCode.Open(fno.Substring(0, fno.Length - 4));
            }
            catch (ShortCodeException)
            {
            }
            if (control) System.Runtime.InteropServices.Marshal.AllocHGlobal(320);
        };
        const int callsPerRound = 9;
        for (int i = 0; i < calls / callsPerRound / 10; ++i) round();
        GC.Collect();
        GC.WaitForPendingFinalizers();
        long before = ResidentKiB();
        for (int i = 0; i < calls / callsPerRound; ++i) round();
        GC.Collect();
        GC.WaitForPendingFinalizers();
        long after = ResidentKiB();
        Console.WriteLine("leak check" + (control ? " (control)" : "") + ": " + calls + " calls, resident " + before + " KiB before, " + after +
                          " KiB after, growth " + (after - before) + " KiB");
        return after - before < 2048 ? 0 : 1;
    }

    private static long ResidentKiB()
    {
        string line = File.ReadAllLines("/proc/self/status").First(l => l.StartsWith("VmRSS:"));
        return long.Parse(line.Split(new[] { ' ', '\t' }, StringSplitOptions.RemoveEmptyEntries)[1]);
    }
}
