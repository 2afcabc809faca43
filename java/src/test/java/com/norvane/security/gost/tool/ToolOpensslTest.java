package com.norvane.security.gost.tool;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.norvane.security.gost.Openssl;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Map;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The tool's files against the OpenSSL command line with the gost engine, both ways:
 * signatures, public keys, and secret keys moved through PKCS#8 (encrypted and not).
 */
class ToolOpensslTest {
    @TempDir
    Path dir;

    private String stderr;
    private String pw;
    private Path doc;

    private int vantix(String... args) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        int code = new VantixTool(new ByteArrayInputStream(new byte[0]), new PrintStream(out, true),
            new PrintStream(err, true), null, Map.of()).run(args);
        stderr = err.toString(StandardCharsets.UTF_8);
        return code;
    }

    private String p(String name) {
        return dir.resolve(name).toString();
    }

    private void setUp() throws IOException {
        pw = p("pw.txt");
        Files.writeString(Path.of(pw), "an exchange password\n");
        doc = dir.resolve("doc.txt");
        Files.writeString(doc, "a document both tools sign\n".repeat(50));
    }

    @Test
    void vantixSignaturesVerifyInOpensslAndTheOtherWay() throws Exception {
        setUp();
        assertEquals(0, vantix("keygen", "-o", p("alice"), "--curve", "cryptopro-c", "--password-file", pw,
            "--home", p("h")), stderr);
        assertEquals(0, vantix("sign", "-k", p("alice.key"), "--password-file", pw, "--home", p("h"),
            doc.toString()), stderr);
        String out = Openssl.run("dgst", "-engine", "gost", "-md_gost94", "-verify", p("alice.pub"), "-signature",
            doc + ".sig", doc.toString());
        assertTrue(out.contains("Verified OK"), out);

        Openssl.run("genpkey", "-engine", "gost", "-algorithm", "gost2001",
            "-pkeyopt", "paramset:B", "-out", p("o.key"));
        Openssl.run("pkey", "-engine", "gost", "-in", p("o.key"), "-pubout", "-out", p("o.pub"));
        Openssl.run("dgst", "-engine", "gost", "-md_gost94", "-sign", p("o.key"), "-out", p("o.sig"), doc.toString());
        assertEquals(0, vantix("verify", "-p", p("o.pub"), "-s", p("o.sig"), doc.toString()), stderr);
        // DER public keys too.
        Openssl.run("pkey", "-engine", "gost", "-in", p("o.key"), "-pubout", "-outform", "DER", "-out", p("o.der"));
        assertEquals(0, vantix("verify", "-p", p("o.der"), "-s", p("o.sig"), doc.toString()), stderr);
    }

    @Test
    void exportedKeysSignInOpenssl() throws Exception {
        setUp();
        assertEquals(0, vantix("keygen", "-o", p("bob"), "--password-file", pw, "--home", p("h")), stderr);
        // Encrypted by default, under the same password.
        assertEquals(0, vantix("export-key", "-k", p("bob.key"), "--password-file", pw, "-o", p("bob.p8")), stderr);
        assertTrue(Files.readString(dir.resolve("bob.p8")).startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
        Openssl.run("dgst", "-engine", "gost", "-md_gost94", "-sign", p("bob.p8"), "-passin", "file:" + pw, "-out",
            p("bob.sig"), doc.toString());
        assertEquals(0, vantix("verify", "-p", p("bob.pub"), "-s", p("bob.sig"), doc.toString()), stderr);
        assertEquals(0, vantix("export-key", "-k", p("bob.key"), "--password-file", pw, "--unencrypted", "-o",
            p("bob.pem")), stderr);
        Openssl.run("dgst", "-engine", "gost", "-md_gost94", "-sign", p("bob.pem"), "-out", p("bob2.sig"),
            doc.toString());
        assertEquals(0, vantix("verify", "-p", p("bob.pub"), "-s", p("bob2.sig"), doc.toString()), stderr);
        // The public key again, without a password.
        assertEquals(0, vantix("export-key", "-k", p("bob.key"), "--public", "-o", p("bob-again.pub")), stderr);
        assertEquals(Files.readString(dir.resolve("bob.pub")), Files.readString(dir.resolve("bob-again.pub")));
    }

    @Test
    void opensslKeysImportAndSignHere() throws Exception {
        setUp();
        Openssl.run("genpkey", "-engine", "gost", "-algorithm", "gost2001",
            "-pkeyopt", "paramset:A", "-out", p("o.key"));
        Openssl.run("pkey", "-engine", "gost", "-in", p("o.key"), "-pubout", "-out", p("o.pub"));
        Openssl.run("pkcs8", "-engine", "gost", "-topk8", "-in", p("o.key"), "-v2", "aes-256-cbc", "-passout",
            "file:" + pw, "-out", p("o.p8"));
        for (String source : new String[] {"o.key", "o.p8"}) {
            String name = "imported-" + source.replace('.', '-');
            assertEquals(0, vantix("import-key", "-o", p(name), "--password-file", pw, "--home", p("h"), p(source)),
                stderr);
            assertEquals(Files.readString(dir.resolve("o.pub")), Files.readString(dir.resolve(name + ".pub")));
            assertEquals(0, vantix("sign", "-k", p(name + ".key"), "--password-file", pw, "--home", p("h"), "-o",
                p(name + ".sig"), doc.toString()), stderr);
            String out = Openssl.run("dgst", "-engine", "gost", "-md_gost94", "-verify", p("o.pub"), "-signature",
                p(name + ".sig"), doc.toString());
            assertTrue(out.contains("Verified OK"), out);
        }
        Files.writeString(dir.resolve("wrong.txt"), "not the exchange password");
        assertEquals(2, vantix("import-key", "-o", p("x"), "--password-file", p("wrong.txt"), "--home", p("h"),
            p("o.p8")));
        assertTrue(stderr.contains("wrong password"), stderr);
    }
}
