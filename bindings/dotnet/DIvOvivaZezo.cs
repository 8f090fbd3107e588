// DIvOvivaZezo for .NET: the QR-code texts of offline licence requests, and their
// opening, through the library's C interface. A thin binding: the library does all
// the work. Texts cross as UTF-8 (never the platform's ANSI code page), and every
// buffer the library returns is released by the library.
//
// The native library is loaded as "DIvOvivaZezo": DIvOvivaZezo.dll on Windows,
// libDIvOvivaZezo.so on Linux, or what a dllmap in this assembly's .config names for
// Mono (the NuGet package's names libDIvOvivaZezo.so.1, as the runtime package installs it).
// Every member may be called from any thread at the same time.
using System;
using System.Collections.Generic;
using System.Collections.ObjectModel;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text;

namespace DIvOvivaZezo
{
    /// <summary>What a request asks for.</summary>
    public enum RequestKind
    {
        Activation = 0,
        Return = 1,
    }

    /// <summary>The licensing back end whose request an address carries.</summary>
    public enum Backend
    {
        Bitanswer = 1,
        Fno = 2,
    }

    /// <summary>The library's status codes.</summary>
    public enum Status
    {
        Ok = 0,
        Argument = 1,
        Empty = 2,
        NoMemory = 3,
        NotRequest = 4,
        DoesNotOpen = 5,
        Layout = 6,
        IdentifyCode = 7,
        Path = 8,
        Ambiguous = 9,
        /// <summary>A sealed request, opened without a key ring.</summary>
        NoKeyRing = 10,
        /// <summary>A sealed request for a key that is not in the key ring.</summary>
        UnknownKey = 11,
        /// <summary>A key text that is no key.</summary>
        Key = 12,
        /// <summary>Two keys of one key id for one key ring.</summary>
        DuplicateKey = 13,
        /// <summary>The operating system's random source gave nothing.</summary>
        Random = 14,
    }

    /// <summary>The library refused a call: <see cref="Status"/> says why, the message is the library's.</summary>
    public sealed class ShortCodeException : Exception
    {
        public ShortCodeException(Status status) : base(ShortCode.StatusText(status)) { Status = status; }

        public Status Status { get; private set; }
    }

    /// <summary>A request opened and checked by <see cref="ShortCode.Open(string, KeyRing)"/>. The
    /// texts are decoded from UTF-8 with invalid bytes replaced; <see cref="GetPayloadBytes"/> and
    /// <see cref="GetFieldBytes"/> give the bytes as they stand in the payload.</summary>
    public sealed class OpenedRequest
    {
        private readonly byte[] payload;
        private readonly IReadOnlyDictionary<string, byte[]> fieldBytes;

        internal OpenedRequest(Backend backend, RequestKind? kind, string seed, string keyId, byte[] payload,
                               IReadOnlyDictionary<string, byte[]> fieldBytes)
        {
            Backend = backend;
            Kind = kind;
            Seed = seed;
            KeyId = keyId;
            this.payload = payload;
            this.fieldBytes = fieldBytes;
            Payload = ShortCode.Utf8Out(payload);
            Fields = new ReadOnlyDictionary<string, string>(
                fieldBytes.ToDictionary(field => field.Key, field => ShortCode.Utf8Out(field.Value)));
        }

        public Backend Backend { get; private set; }

        /// <summary>Null for bare request data, which names no path.</summary>
        public RequestKind? Kind { get; private set; }

        /// <summary>The four letters of the seed; null for a sealed request, which has none.</summary>
        public string Seed { get; private set; }

        /// <summary>Whether the request was sealed (for a key of the ring it was opened with).</summary>
        public bool Sealed { get { return KeyId != null; } }

        /// <summary>The key id that a sealed request was sealed for (8 lower-case hexadecimal
        /// digits); null for a request that was not sealed.</summary>
        public string KeyId { get; private set; }

        public string Payload { get; private set; }

        /// <summary>The payload's values under the layout's names: requestInfo and identifyCode
        /// (Bitanswer); requestCode, licenseCode, identifyCode, machineId and productName (FNO).</summary>
        public IReadOnlyDictionary<string, string> Fields { get; private set; }

        /// <summary>The payload's bytes (a copy).</summary>
        public byte[] GetPayloadBytes() { return (byte[])payload.Clone(); }

        /// <summary>The bytes of the field <paramref name="name"/> (a copy), as in <see cref="Fields"/>.</summary>
        /// <exception cref="KeyNotFoundException">The request's layout has no such field.</exception>
        public byte[] GetFieldBytes(string name) { return (byte[])fieldBytes[name].Clone(); }
    }

    /// <summary>Builds request addresses (the QR code's text) and opens them again.</summary>
    public static class ShortCode
    {
        /// <summary>The address of a Bitanswer request text.</summary>
        /// <exception cref="ShortCodeException">Empty for an empty text, Argument for an unknown kind.</exception>
        public static string BitanswerAddress(string requestText, RequestKind kind = RequestKind.Activation)
        {
            IntPtr address;
            Status status = Native.dvz_bitanswer_address(Utf8In(requestText, "requestText"), (int)kind, out address);
            return TakeAddress(status, address);
        }

        /// <summary>The address of an FNO request; the licence code may be empty only for a return.</summary>
        /// <exception cref="ShortCodeException">Empty, Ambiguous (values the payload cannot tell
        /// apart) or Argument (an unknown kind).</exception>
        public static string FnoAddress(string requestCode, string licenseCode, string machineId, string productName,
                                        RequestKind kind = RequestKind.Activation)
        {
            IntPtr address;
            Status status = Native.dvz_fno_address(Utf8In(requestCode, "requestCode"), Utf8In(licenseCode, "licenseCode"),
                                                   Utf8In(machineId, "machineId"), Utf8In(productName, "productName"),
                                                   (int)kind, out address);
            return TakeAddress(status, address);
        }

        /// <summary>Opens a request address or bare request data and checks it strictly: the padding,
        /// the layout, the identifyCode, the path against the layout.</summary>
        /// <exception cref="ShortCodeException">The status of the first fault found (NoKeyRing for
        /// a sealed request).</exception>
        public static OpenedRequest Open(string addressOrData) { return Open(addressOrData, null); }

        /// <summary>As <see cref="Open(string)"/>, and sealed requests too with the keys of
        /// <paramref name="keyRing"/> (null: none), from an address or a target only: a sealed
        /// request is checked against the path it was sealed with.</summary>
        /// <exception cref="ShortCodeException">The status of the first fault found: Path for bare
        /// sealed data, NoKeyRing without a ring, UnknownKey for a key not in it, DoesNotOpen for a
        /// request changed in any byte or sent under another path.</exception>
        /// <exception cref="ObjectDisposedException">The key ring has been disposed of.</exception>
        public static OpenedRequest Open(string addressOrData, KeyRing keyRing)
        {
            byte[] text = Utf8In(addressOrData, "addressOrData");
            RequestHandle request;
            Status status;
            if (keyRing == null)
            {
                status = Native.dvz_open_with_keys(text, IntPtr.Zero, out request);
            }
            else
            {
                // The ring stays alive, and is not released, while the library reads it.
                bool added = false;
                KeyRingHandle ring = keyRing.Handle;
                try
                {
                    ring.DangerousAddRef(ref added);
                    status = Native.dvz_open_with_keys(text, ring.DangerousGetHandle(), out request);
                }
                finally
                {
                    if (added) ring.DangerousRelease();
                }
            }
            using (request)
            {
                if (status != Status.Ok) throw new ShortCodeException(status);
                if (request.IsInvalid) throw new ShortCodeException(Status.NoMemory);
                int kind = Native.dvz_request_kind(request);
                var fields = new Dictionary<string, byte[]>();
                foreach (var field in FieldNames)
                {
                    IntPtr value = Native.dvz_request_field(request, field.Key);
                    if (value != IntPtr.Zero) fields.Add(field.Value, BytesOut(value));
                }
                bool isSealed = Native.dvz_request_sealed(request) != 0;
                return new OpenedRequest((Backend)Native.dvz_request_backend(request),
                                         kind < 0 ? (RequestKind?)null : (RequestKind)kind,
                                         isSealed ? null : Utf8Out(Native.dvz_request_seed(request)),
                                         isSealed ? Utf8Out(Native.dvz_request_key_id(request)) : null,
                                         BytesOut(Native.dvz_request_payload(request)),
                                         new ReadOnlyDictionary<string, byte[]>(fields));
            }
        }

        /// <summary>The address of a Bitanswer request sealed for a service's public key text (43
        /// base64url characters): only the holder of its private key opens it.</summary>
        /// <exception cref="ShortCodeException">As <see cref="BitanswerAddress"/>; Key for a text that
        /// is no public key, Random when the system's random source fails.</exception>
        public static string SealedBitanswerAddress(string publicKey, string requestText,
                                                    RequestKind kind = RequestKind.Activation)
        {
            IntPtr address;
            Status status = Native.dvz_bitanswer_sealed_address(Utf8In(publicKey, "publicKey"),
                                                                Utf8In(requestText, "requestText"), (int)kind,
                                                                out address);
            return TakeAddress(status, address);
        }

        /// <summary>The address of an FNO request sealed for a service's public key text.</summary>
        /// <exception cref="ShortCodeException">As <see cref="FnoAddress"/>; Key, Random.</exception>
        public static string SealedFnoAddress(string publicKey, string requestCode, string licenseCode,
                                              string machineId, string productName,
                                              RequestKind kind = RequestKind.Activation)
        {
            IntPtr address;
            Status status = Native.dvz_fno_sealed_address(Utf8In(publicKey, "publicKey"),
                                                          Utf8In(requestCode, "requestCode"),
                                                          Utf8In(licenseCode, "licenseCode"),
                                                          Utf8In(machineId, "machineId"),
                                                          Utf8In(productName, "productName"), (int)kind, out address);
            return TakeAddress(status, address);
        }

        /// <summary>A new key pair from the operating system's random source.</summary>
        /// <exception cref="ShortCodeException">Random when the source fails.</exception>
        public static KeyPair GenerateKeyPair()
        {
            IntPtr privateKey, publicKey;
            Status status = Native.dvz_generate_key_pair(out privateKey, out publicKey);
            try
            {
                if (status != Status.Ok) throw new ShortCodeException(status);
                return new KeyPair(BytesOut(privateKey), Utf8Out(publicKey));
            }
            finally
            {
                Native.dvz_free_secret(privateKey);
                Native.dvz_free(publicKey);
            }
        }

        /// <summary>The public key text of a private key text (its ASCII bytes, which may end in one
        /// line end as a key file holds them).</summary>
        /// <exception cref="ShortCodeException">Key for a text that is no private key.</exception>
        public static string PublicKeyOf(byte[] privateKey)
        {
            using (var text = new SecretText(privateKey, "privateKey"))
            {
                IntPtr publicKey;
                return TakeAddress(Native.dvz_public_key(text.Pointer, out publicKey), publicKey);
            }
        }

        /// <summary>The key id of a public key text: 8 lower-case hexadecimal digits.</summary>
        /// <exception cref="ShortCodeException">Key for a text that is no public key.</exception>
        public static string KeyIdOf(string publicKey)
        {
            IntPtr keyId;
            return TakeAddress(Native.dvz_key_id(Utf8In(publicKey, "publicKey"), out keyId), keyId);
        }

        /// <summary>The public key text that the loaded library's builders seal every address for,
        /// or null when it was built without one.</summary>
        public static string SealingKey { get { return Utf8Out(Native.dvz_sealing_key()); } }

        /// <summary>The version of the loaded library, e.g. "1.2.0".</summary>
        public static string Version { get { return Utf8Out(Native.dvz_version()); } }

        /// <summary>The service base address compiled into the loaded library.</summary>
        public static string ServiceAddress { get { return Utf8Out(Native.dvz_service_address()); } }

        /// <summary>The library's sentence for a status, as in <see cref="ShortCodeException"/>'s message.</summary>
        public static string StatusText(Status status) { return Utf8Out(Native.dvz_status_text(status)); }

        // The C field numbers, in the order in which the fields stand in a payload.
        private static readonly KeyValuePair<int, string>[] FieldNames = {
            new KeyValuePair<int, string>(0, "requestInfo"),
            new KeyValuePair<int, string>(1, "requestCode"),
            new KeyValuePair<int, string>(2, "licenseCode"),
            new KeyValuePair<int, string>(5, "identifyCode"),
            new KeyValuePair<int, string>(3, "machineId"),
            new KeyValuePair<int, string>(4, "productName"),
        };

        // Strict on the way in (a lone surrogate is refused, not changed), replacing on the way out.
        private static readonly Encoding StrictUtf8 = new UTF8Encoding(false, true);
        private static readonly Encoding LenientUtf8 = new UTF8Encoding(false, false);

        private static byte[] Utf8In(string text, string name)
        {
            if (text == null) throw new ArgumentNullException(name);
            if (text.IndexOf('\0') >= 0) throw new ArgumentException("contains a NUL character", name);
            byte[] bytes;
            try
            {
                bytes = new byte[StrictUtf8.GetByteCount(text) + 1];
            }
            catch (EncoderFallbackException e)
            {
                throw new ArgumentException("is not valid UTF-16 (a lone surrogate)", name, e);
            }
            StrictUtf8.GetBytes(text, 0, text.Length, bytes, 0);
            return bytes;
        }

        private static byte[] BytesOut(IntPtr text)
        {
            if (text == IntPtr.Zero) return null;
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0) ++length;
            var bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return bytes;
        }

        private static string Utf8Out(IntPtr text) { return Utf8Out(BytesOut(text)); }

        internal static string Utf8Out(byte[] bytes) { return bytes == null ? null : LenientUtf8.GetString(bytes); }

        private static string TakeAddress(Status status, IntPtr address)
        {
            try
            {
                if (status != Status.Ok) throw new ShortCodeException(status);
                if (address == IntPtr.Zero) throw new ShortCodeException(Status.NoMemory);
                return Utf8Out(address);
            }
            finally
            {
                Native.dvz_free(address);
            }
        }
    }

    /// <summary>A key pair from <see cref="ShortCode.GenerateKeyPair"/>. Dispose of it once the private
    /// key is stored: that overwrites <see cref="PrivateKey"/>.</summary>
    public sealed class KeyPair : IDisposable
    {
        internal KeyPair(byte[] privateKey, string publicKey)
        {
            PrivateKey = privateKey;
            PublicKey = publicKey;
        }

        /// <summary>The private key text's ASCII bytes (the array itself, no copy: write it to a key
        /// file, then dispose of the pair).</summary>
        public byte[] PrivateKey { get; private set; }

        /// <summary>The public key text, for clients to seal for.</summary>
        public string PublicKey { get; private set; }

        /// <summary>Overwrites the private key text with zeros.</summary>
        public void Dispose() { Array.Clear(PrivateKey, 0, PrivateKey.Length); }
    }

    /// <summary>The private keys that open sealed requests: one or more private key texts, such as an
    /// old and a new key while a service's key changes. The library keeps its own copies; Dispose
    /// (or the finalizer of a ring not disposed of) wipes and releases them.</summary>
    public sealed class KeyRing : IDisposable
    {
        /// <summary>From the private key texts' ASCII bytes, each of which may end in one line end as a
        /// key file holds it. The texts are copied only into memory outside the managed heap, which is
        /// overwritten once the library has read them; the caller overwrites its arrays.</summary>
        /// <exception cref="ShortCodeException">Empty for no key, Key for a text that is no private key,
        /// DuplicateKey for two keys of one key id.</exception>
        public KeyRing(params byte[][] privateKeys)
        {
            if (privateKeys == null) throw new ArgumentNullException("privateKeys");
            var texts = new List<SecretText>();
            try
            {
                for (int i = 0; i < privateKeys.Length; ++i)
                    texts.Add(new SecretText(privateKeys[i], "privateKeys[" + i + "]"));
                KeyRingHandle ring;
                Status status = Native.dvz_key_ring_new(texts.Select(text => text.Pointer).ToArray(),
                                                        (UIntPtr)texts.Count, out ring);
                if (status != Status.Ok)
                {
                    ring.Dispose();
                    throw new ShortCodeException(status);
                }
                handle = ring;
            }
            finally
            {
                foreach (SecretText text in texts) text.Dispose();
            }
        }

        private readonly KeyRingHandle handle;

        internal KeyRingHandle Handle
        {
            get
            {
                if (handle.IsClosed) throw new ObjectDisposedException("KeyRing");
                return handle;
            }
        }

        /// <summary>Wipes and releases the keys; the ring opens nothing afterwards.</summary>
        public void Dispose() { handle.Dispose(); }
    }

    // A private key text in unmanaged memory, NUL-terminated, overwritten and released on Dispose:
    // the garbage collector never moves a copy of it around.
    internal sealed class SecretText : IDisposable
    {
        private readonly int size;

        internal SecretText(byte[] text, string name)
        {
            if (text == null) throw new ArgumentNullException(name);
            if (Array.IndexOf(text, (byte)0) >= 0) throw new ArgumentException("contains a NUL byte", name);
            size = text.Length + 1;
            Pointer = Marshal.AllocHGlobal(size);
            Marshal.Copy(text, 0, Pointer, text.Length);
            Marshal.WriteByte(Pointer, text.Length, 0);
        }

        internal IntPtr Pointer { get; private set; }

        public void Dispose()
        {
            if (Pointer == IntPtr.Zero) return;
            for (int i = 0; i < size; ++i) Marshal.WriteByte(Pointer, i, 0);
            Marshal.FreeHGlobal(Pointer);
            Pointer = IntPtr.Zero;
        }
    }

    // A key ring, released (its keys wiped) with dvz_key_ring_free however the caller leaves.
    internal sealed class KeyRingHandle : SafeHandle
    {
        private KeyRingHandle() : base(IntPtr.Zero, true) { }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Native.dvz_key_ring_free(handle);
            return true;
        }
    }

    // An opened request, released with dvz_request_free however the caller leaves.
    internal sealed class RequestHandle : SafeHandle
    {
        private RequestHandle() : base(IntPtr.Zero, true) { }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        protected override bool ReleaseHandle()
        {
            Native.dvz_request_free(handle);
            return true;
        }
    }

    internal static class Native
    {
        private const string Library = "DIvOvivaZezo";

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern Status dvz_bitanswer_address(byte[] requestText, int kind, out IntPtr address);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern Status dvz_fno_address(byte[] requestCode, byte[] licenseCode, byte[] machineId,
                                                      byte[] productName, int kind, out IntPtr address);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern Status dvz_bitanswer_sealed_address(byte[] publicKey, byte[] requestText, int kind,
                                                                   out IntPtr address);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern Status dvz_fno_sealed_address(byte[] publicKey, byte[] requestCode, byte[] licenseCode,
                                                             byte[] machineId, byte[] productName, int kind,
                                                             out IntPtr address);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern Status dvz_open_with_keys(byte[] addressOrData, IntPtr ring, out RequestHandle request);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern int dvz_request_sealed(RequestHandle request);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern IntPtr dvz_request_key_id(RequestHandle request);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern Status dvz_generate_key_pair(out IntPtr privateKey, out IntPtr publicKey);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern Status dvz_public_key(IntPtr privateKey, out IntPtr publicKey);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern Status dvz_key_id(byte[] publicKey, out IntPtr keyId);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern void dvz_free_secret(IntPtr text);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern Status dvz_key_ring_new(IntPtr[] privateKeys, UIntPtr count, out KeyRingHandle ring);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern void dvz_key_ring_free(IntPtr ring);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern IntPtr dvz_sealing_key();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern int dvz_request_backend(RequestHandle request);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern int dvz_request_kind(RequestHandle request);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern IntPtr dvz_request_seed(RequestHandle request);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern IntPtr dvz_request_payload(RequestHandle request);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern IntPtr dvz_request_field(RequestHandle request, int field);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern void dvz_request_free(IntPtr request);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern void dvz_free(IntPtr pointer);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern IntPtr dvz_status_text(Status status);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern IntPtr dvz_version();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        internal static extern IntPtr dvz_service_address();
    }
}
