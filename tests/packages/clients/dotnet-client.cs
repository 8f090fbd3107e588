// A client of the NuGet package, compiled against its assembly alone: a round trip,
// a refusal, the bytes of a field, then the library's version, its service address
// and the file it was loaded from, one to a line.
using System;
using System.IO;
using System.Linq;
using System.Text;
using DIvOvivaZezo;

internal static class DotnetClient
{
    private static int Main()
    {
        string address = ShortCode.FnoAddress("RC-1", "LC-2", "Z\u00fcrich-7", "Viewer Pro", RequestKind.Return);
        OpenedRequest opened = ShortCode.Open(address);
        if (opened.Backend != Backend.Fno || opened.Kind != RequestKind.Return || opened.Fields["productName"] != "Viewer Pro")
            return Fail("the round trip: " + opened.Payload);
        if (!opened.GetFieldBytes("machineId").SequenceEqual(Encoding.UTF8.GetBytes("Z\u00fcrich-7")))
            return Fail("the bytes of machineId");
        try
        {
            ShortCode.Open(address.Substring(0, address.Length - 4));
            return Fail("a damaged request opened");
        }
        catch (ShortCodeException e)
        {
            if (e.Message != ShortCode.StatusText(e.Status)) return Fail("the refusal's message: " + e.Message);
        }
        Console.WriteLine(ShortCode.Version);
        Console.WriteLine(ShortCode.ServiceAddress);
        foreach (string mapped in File.ReadAllLines("/proc/self/maps")
                                      .Where(line => line.Contains("/libDIvOvivaZezo."))
                                      .Select(line => line.Substring(line.IndexOf('/')))
                                      .Distinct())
            Console.WriteLine(mapped);
        return 0;
    }

    private static int Fail(string what)
    {
        Console.Error.WriteLine("dotnet-client: wrong " + what);
        return 1;
    }
}
