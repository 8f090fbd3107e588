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
    }

    /// <summary>The library refused a call: <see cref="Status"/> says why, the message is the library's.</summary>
    public sealed class ShortCodeException : Exception
    {
        public ShortCodeException(Status status) : base(ShortCode.StatusText(status)) { Status = status; }

        public Status Status { get; private set; }
    }

    /// <summary>A request opened and checked by <see cref="ShortCode.Open"/>. The texts are decoded
    /// from UTF-8 with invalid bytes replaced; <see cref="GetPayloadBytes"/> and
    /// <see cref="GetFieldBytes"/> give the bytes as they stand in the payload.</summary>
    public sealed class OpenedRequest
    {
        private readonly byte[] payload;
        private readonly IReadOnlyDictionary<string, byte[]> fieldBytes;

        internal OpenedRequest(Backend backend, RequestKind? kind, string seed, byte[] payload,
                               IReadOnlyDictionary<string, byte[]> fieldBytes)
        {
            Backend = backend;
            Kind = kind;
            Seed = seed;
            this.payload = payload;
            this.fieldBytes = fieldBytes;
            Payload = ShortCode.Utf8Out(payload);
            Fields = new ReadOnlyDictionary<string, string>(
                fieldBytes.ToDictionary(field => field.Key, field => ShortCode.Utf8Out(field.Value)));
        }

        public Backend Backend { get; private set; }

        /// <summary>Null for bare request data, which names no path.</summary>
        public RequestKind? Kind { get; private set; }

        public string Seed { get; private set; }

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
        /// <exception cref="ShortCodeException">The status of the first fault found.</exception>
        public static OpenedRequest Open(string addressOrData)
        {
            RequestHandle request;
            Status status = Native.dvz_open(Utf8In(addressOrData, "addressOrData"), out request);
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
                return new OpenedRequest((Backend)Native.dvz_request_backend(request),
                                         kind < 0 ? (RequestKind?)null : (RequestKind)kind,
                                         Utf8Out(Native.dvz_request_seed(request)),
                                         BytesOut(Native.dvz_request_payload(request)),
                                         new ReadOnlyDictionary<string, byte[]>(fields));
            }
        }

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
        internal static extern Status dvz_open(byte[] addressOrData, out RequestHandle request);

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
