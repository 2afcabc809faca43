package com.norvane.security.gost.tool;

import com.norvane.security.gost.EncryptedKeys;
import com.norvane.security.gost.KeyEncoding;
import com.norvane.security.gost.SignatureContext;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.concurrent.Callable;
import picocli.CommandLine.Command;
import picocli.CommandLine.Option;
import picocli.CommandLine.Parameters;
import picocli.CommandLine.ParentCommand;

/** {@code vantix import-key}: a PKCS#8 key from another tool, sealed into NAME.key and NAME.pub. */
@Command(name = "import-key", sortOptions = false,
    description = {"Reads a GOST R 34.10-2001 secret key as PKCS#8 (PEM PRIVATE KEY or ENCRYPTED PRIVATE KEY,",
        "or DER), as openssl genpkey or export-key writes it, and seals it under the password into",
        "NAME.key with NAME.pub beside it. An encrypted key is opened with the same password."})
final class ImportKeyCommand implements Callable<Integer> {
    @ParentCommand
    VantixTool tool;

    @Option(names = {"-o", "--out"}, required = true, paramLabel = "NAME", description = "writes NAME.key and NAME.pub")
    String name;

    @Option(names = "--force", description = "replace existing files")
    boolean force;

    @Parameters(paramLabel = "FILE", description = "the PKCS#8 key; - for standard input")
    String file;

    @Override
    public Integer call() throws IOException {
        Path keyFile = Path.of(name + ".key");
        Path pubFile = Path.of(name + ".pub");
        SafeFiles.checkWritable(keyFile, force);
        SafeFiles.checkWritable(pubFile, force);
        byte[] data = tool.readSmall(file);
        byte[] password = tool.passwords().read(true);
        byte[] der = null;
        try {
            String text = new String(data, StandardCharsets.US_ASCII);
            if (text.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----")) {
                der = EncryptedKeys.decrypt(KeyEncoding.fromPem("ENCRYPTED PRIVATE KEY", data), password);
            } else if (text.contains("-----BEGIN PRIVATE KEY-----")) {
                der = KeyEncoding.fromPem("PRIVATE KEY", data);
            } else {
                der = data.clone();
            }
            try (SeedStore s = tool.seed(password);
                 SignatureContext k = SignatureContext.fromEncodedPrivateKey(s.rng, der)) {
                byte[] pub = k.publicKey();
                byte[] container = k.sealSecretKey(s.rng, password);
                SafeFiles.write(keyFile, new KeyFile(k.parameterSet(), pub, container).encode(), force, true);
                SafeFiles.write(pubFile, new PublicKeyFile(k.parameterSet(), pub).pem(), force, false);
                s.commit();
                tool.reportSeed(s);
            }
        } catch (IllegalArgumentException e) {
            throw new ToolException(file + ": " + e.getMessage());
        } finally {
            Arrays.fill(password, (byte) 0);
            Arrays.fill(data, (byte) 0);
            if (der != null) {
                Arrays.fill(der, (byte) 0);
            }
        }
        tool.out.println("wrote " + keyFile + " and " + pubFile);
        return 0;
    }
}
