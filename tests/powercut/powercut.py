#!/usr/bin/python3
"""Power cuts during an unattended update (DaltraUpdate --automatico), made with LazyFS.

The installation lies on a LazyFS mount, which keeps every byte written through it in its own cache
until the writer syncs it and drops that cache on command: what a machine loses when the power
goes. The shop's database and the servers lie outside it. Each case starts from an installation
that was on the disk as a whole, runs the updater, cuts the power at one point (the updater killed,
then LazyFS's cache dropped), and then checks that every file under its final name is its old or
its new version, whole; a second run must then leave every file new and whole, with the right exit
code and record.

usage: powercut.py LAZYFS_PROGRAM BUILD_DIR [CASE...]
"""
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PYTHON = "/usr/bin/python3"
SERVICE = "DodiDidoDarorudUve"
FTP_PASSWORD = "remsup2026"
# The cuts, in the order they run (the failing script's is last: it leaves the script on the
# server).
CASES = ["after-run", "program-file", "service-download", "swap-record", "failing-script",
         "failing-script-end"]


def log(text):
    print(text, flush=True)


def wait_for(what, test, timeout, process=None):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if test():
            return True
        if process is not None and process.poll() is not None:
            return test()
        time.sleep(0.005)
    raise RuntimeError("timed out waiting for " + what)


def deployment_login(build):
    text = open(os.path.join(build, "src/generated/util/DeploymentConstants.h"),
                encoding="latin-1").read()

    def constant(name):
        raw = re.search(name + r'\[\] = "((?:[^"\\]|\\.)*)"', text).group(1)
        raw = re.sub(r"\\(.)", r"\1", raw)
        k = int(raw[0]) if raw[:1].isdigit() else 0
        return "".join(chr((ord(c) - 3 * k) % 256) for c in raw[1:])

    return constant("ScriptServerUser"), constant("ScriptServerPassword")


def fsync_tree(top):
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            fd = os.open(path, os.O_RDONLY)
            os.fsync(fd)
            os.close(fd)
        fd = os.open(folder, os.O_RDONLY)
        os.fsync(fd)
        os.close(fd)


def describe(data, old, new, also=None):
    """What a file under its final name holds, of its two versions (or a third whole one)."""
    if data is None:
        return "missing"
    if new is not None and data == new:
        return "new"
    if old is not None and data == old:
        return "old"
    if also is not None and data == also[1]:
        return also[0]
    if not data:
        return "EMPTY"
    whole = max(len(v) for v in (old, new) if v is not None)
    return "SHORT/OTHER (%d of %d bytes)" % (len(data), whole)


class Servers:
    """The maker's servers, shared by every case: script server, FTP server, HTTP server."""

    def __init__(self, work, build):
        self.work = work
        self.build = build
        self.user, self.password = deployment_login(build)
        self.db_dir = os.path.join(work, "script-server")
        while True:
            import random
            self.address = "127.0.%d.%d" % (random.randint(20, 219), random.randint(20, 219))
            busy = subprocess.run(["ss", "-Hltn", "src", self.address + ":5000"],
                                  capture_output=True, text=True).stdout.strip()
            if not busy:
                break
        env = dict(os.environ, MARIADB_ADDRESS=self.address, MARIADB_PORT="5000")
        subprocess.run(["bash", os.path.join(ROOT, "tests/fixtures/mariadb_server.sh"), "start",
                        self.db_dir, self.user, self.password], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        self.sql_file(os.path.join(ROOT, "scripts/demo-data/mssistema.sql"))
        self.processes = []
        # The update tree: files newer than the installation's, one the same, one in each
        # subfolder and the company launcher. Sent at about 1 MB/s, so that a cut finds a
        # transfer under way.
        self.ftp_root = os.path.join(work, "ftp")
        for sub in ("fiscal/Arquivos_dlls", "fiscal/NFe", "VezuZorudo"):
            os.makedirs(os.path.join(self.ftp_root, sub))
        self.remote = {
            "DaltraPDV.exe": ("fiscal/DaltraPDV.exe", os.urandom(3000000)),
            "DaltraADM.exe": ("fiscal/DaltraADM.exe", os.urandom(800000)),
            "Leiame.txt": ("fiscal/Leiame.txt", "Leia-me da versão 2026.12\r\n".encode()),
            "Arquivos_Dlls/fiscal32.dll": ("fiscal/Arquivos_dlls/fiscal32.dll", os.urandom(200000)),
            "NFe/SatPonteServer.exe": ("fiscal/NFe/SatPonteServer.exe", os.urandom(150000)),
            "TarvEmpr.exe": ("VezuZorudo/TarvEmpr.exe", os.urandom(400000)),
        }
        stamp = time.mktime(time.strptime("2026-12-10 09:15:00", "%Y-%m-%d %H:%M:%S"))
        for relative, data in self.remote.values():
            path = os.path.join(self.ftp_root, relative)
            with open(path, "wb") as out:
                out.write(data)
            os.utime(path, (stamp, stamp))
        state = os.path.join(work, "ftp-state")
        os.makedirs(state)
        self.processes.append(subprocess.Popen(
            [PYTHON, os.path.join(ROOT, "tests/fixtures/ftp_server.py"), state, self.ftp_root,
             FTP_PASSWORD, "--rate", "1000000"]))
        self.ftp_port = self.port_of(state)
        # The service program's new version, offered at about 1.5 MB/s.
        www = os.path.join(work, "www")
        os.makedirs(www)
        self.sleep_program = os.path.realpath(shutil.which("sleep"))
        self.service_old = open(self.sleep_program, "rb").read()
        self.service_new = self.service_old + os.urandom(4000000)
        service_path = os.path.join(www, "ServicoFiscal.exe")
        with open(service_path, "wb") as out:
            out.write(self.service_new)
        os.chmod(service_path, 0o755)
        http_state = os.path.join(work, "http-state")
        os.makedirs(http_state)
        with open(os.path.join(http_state, "routes.json"), "w") as out:
            out.write('{"/ServicoFiscal.exe": {"file": "%s", "chunk": 65536, '
                      '"chunk_delay": 0.04}}\n' % service_path)
        self.processes.append(subprocess.Popen(
            [PYTHON, os.path.join(ROOT, "tests/fixtures/http_files.py"), http_state, www]))
        http_port = self.port_of(http_state)
        self.sql("UPDATE arquivos SET url='http://127.0.0.1:%s/ServicoFiscal.exe' "
                 "WHERE nome='ServicoFiscal.exe'" % http_port)

    @staticmethod
    def port_of(state):
        path = os.path.join(state, "port")
        wait_for(path, lambda: os.path.exists(path) and open(path).read().strip(), 10)
        return open(path).read().strip()

    def mysql(self, **kw):
        return ["mariadb", "--no-defaults", "--protocol=socket",
                "--socket=" + os.path.join(self.db_dir, "s.sock"), "-uroot", "mssistema"]

    def sql(self, statement):
        subprocess.run(self.mysql() + ["-e", statement], check=True)

    def sql_file(self, path):
        with open(path, "rb") as source:
            subprocess.run(self.mysql(), stdin=source, check=True)

    def stop(self):
        for process in self.processes:
            process.terminate()
            process.wait()
        subprocess.run(["bash", os.path.join(ROOT, "tests/fixtures/mariadb_server.sh"), "stop",
                        self.db_dir], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Installation:
    """One case's installation on its own LazyFS mount, its database outside."""

    def __init__(self, work, name, lazyfs, servers):
        self.servers = servers
        self.dir = os.path.join(work, name)
        self.backing = os.path.join(self.dir, "backing")
        self.mount = os.path.join(self.dir, "mnt")
        os.makedirs(self.backing)
        os.makedirs(self.mount)
        self.fifo = os.path.join(self.dir, "lazyfs.fifo")
        self.lazyfs_log = os.path.join(self.dir, "lazyfs.log")
        config = os.path.join(self.dir, "lazyfs.toml")
        with open(config, "w") as out:
            out.write('[faults]\nfifo_path="%s"\n[cache]\napply_eviction=false\n'
                      '[cache.simple]\ncustom_size="512mb"\nblocks_per_page=1\n'
                      '[filesystem]\nlog_all_operations=false\nlogfile="%s"\n'
                      % (self.fifo, self.lazyfs_log))
        self.lazyfs = subprocess.Popen(
            [lazyfs, self.mount, "--config-path", config, "-o", "allow_other", "-o",
             "modules=subdir", "-o", "subdir=" + self.backing, "-f"],
            stdout=open(os.path.join(self.dir, "lazyfs.out"), "w"), stderr=subprocess.STDOUT)
        self.inst = os.path.join(self.mount, "SIS")
        self.service_file = os.path.join(self.inst, "Servico", "ServicoFiscal.exe")
        self.env = dict(os.environ,
                        DALTRA_ALIAS_FILE=os.path.join(self.dir, "aliases.ini"),
                        PATH=os.path.join(servers.build, "tests/servicefile/fakebin") + ":" +
                        os.environ["PATH"],
                        DAU_FAKE_SERVICE_FILE=self.service_file,
                        DAU_FAKE_SERVICE_SECONDS="3600",
                        DAU_FAKE_SYSTEMCTL_LOG=os.path.join(self.dir, "systemctl.log"),
                        QT_QPA_PLATFORM="offscreen")
        try:
            wait_for("the LazyFS mount", lambda: os.path.ismount(self.mount), 20, self.lazyfs)
            wait_for("the LazyFS fifo", lambda: os.path.exists(self.fifo), 20, self.lazyfs)
            self.lay_out()
            self.make_database()
            # The installation as it stood the day before: on the disk, whole.
            fsync_tree(self.inst)
            self.clear_cache()
            self.service("start")
        except BaseException:
            self.close()
            raise

    def lay_out(self):
        inst = self.inst
        for sub in ("Arquivos_Dlls", "NFe", "Servico"):
            os.makedirs(os.path.join(inst, sub))
        self.old = {name: None for name in self.servers.remote}
        leiame = self.servers.remote["Leiame.txt"][1]
        self.write("Leiame.txt", leiame, "2026-12-10 06:15:00")
        self.old["Leiame.txt"] = leiame
        self.old["DaltraPDV.exe"] = "versão antiga\r\n".encode()
        self.write("DaltraPDV.exe", self.old["DaltraPDV.exe"], "2026-11-02 08:00:00")
        self.old["TarvEmpr.exe"] = open("/bin/true", "rb").read()
        self.write("TarvEmpr.exe", self.old["TarvEmpr.exe"])
        self.write("Servico/ServicoFiscal.exe", self.servers.service_old)
        os.chmod(self.service_file, 0o755)
        self.write("atualiza.cfg", ("127.0.0.1\r\n%s\r\nTRUE\r\n\r\n%s\r\n" % (
            self.servers.ftp_port, self.servers.address)).encode())
        self.write("Sys_info.INI", ("ALIAS_BANCO = DALTRA_CUT\r\nVERSAO=2026.12\r\n\r\n"
                                    "%s/Arquivos_Dlls/\r\n%s/DaltraUpdate\r\n" % (inst, inst)).encode())
        client = "/usr/lib/x86_64-linux-gnu/libmariadb.so.3"
        if os.path.exists(client):
            shutil.copyfile(client, os.path.join(inst, "Arquivos_Dlls", "libmysql.so"))
        os.symlink(os.path.realpath("/usr/lib/x86_64-linux-gnu/libfbclient.so.2"),
                   os.path.join(inst, "libfbclient.so"))
        # Every file under its final name, with its old and its new version (None: no file).
        new = {name: data for name, (_, data) in self.servers.remote.items()}
        self.versions = {name: (self.old[name], new[name]) for name in new}
        self.versions["TarvEmpr.old"] = (None, self.old["TarvEmpr.exe"])
        self.versions["Servico/ServicoFiscal.exe"] = (self.servers.service_old,
                                                      self.servers.service_new)
        self.versions["Servico/ServicoFiscal.exe_old"] = (None, self.servers.service_old)
        # A swap of a second run that finds its file new but not recorded copies the new version.
        self.also = {"Servico/ServicoFiscal.exe_old": ("copy of the new", self.servers.service_new)}

    def write(self, relative, data, stamp=None):
        path = os.path.join(self.inst, relative)
        with open(path, "wb") as out:
            out.write(data)
        if stamp:
            t = time.mktime(time.strptime(stamp, "%Y-%m-%d %H:%M:%S"))
            os.utime(path, (t, t))

    def make_database(self):
        data = os.path.join(self.dir, "Dados")
        os.makedirs(data)
        self.database = os.path.join(data, "DALTRA.FDB")
        script = os.path.join(self.dir, "fiscal.sql")
        with open(script, "w") as out:
            out.write("SET SQL DIALECT 1;\nCREATE DATABASE '%s' USER 'root' PASSWORD '847305' "
                      "PAGE_SIZE 4096;\n" % self.database)
            out.write(open(os.path.join(ROOT, "scripts/demo-data/fiscal.sql")).read())
            out.write("\nUPDATE VERSAO SET CAMINHO_SERVICO = '%s'; COMMIT;\n" % self.service_file)
        subprocess.run(["isql-fb", "-q", "-i", script], check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(self.dir, "aliases.ini"), "w") as out:
            out.write("[DALTRA_CUT]\nSERVER NAME=%s\nUSER NAME=ROOT\n" % self.database)

    def query(self, statement):
        script = os.path.join(self.dir, "query.sql")
        with open(script, "w") as out:
            out.write("CONNECT '%s' USER 'SYSDBA' PASSWORD 'x';\nSET HEADING OFF;\n%s;\n"
                      % (self.database, statement))
        return subprocess.run(["isql-fb", "-q", "-i", script], check=True, capture_output=True,
                              text=True).stdout.split()

    def service(self, verb):
        subprocess.run(["systemctl", verb, SERVICE], cwd=os.path.dirname(self.service_file),
                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if verb == "start":
            # Started detached: the updater must find it running, as after a machine's start (a
            # busy machine may take seconds to start it).
            try:
                wait_for("the service to run", self.service_runs, 60)
            except RuntimeError:
                pass  # a file that does not run: the run that follows shows what it makes of it

    def service_runs(self):
        for pid in os.listdir("/proc"):
            if pid.isdigit():
                try:
                    if os.readlink("/proc/%s/exe" % pid) == self.service_file:
                        return True
                except OSError:
                    pass
        return False

    def clear_cache(self):
        before = self.acknowledged()
        with open(self.fifo, "w") as fifo:
            fifo.write("lazyfs::clear-cache\n")
        wait_for("LazyFS to clear its cache", lambda: self.acknowledged() > before, 20)

    def acknowledged(self):
        if not os.path.exists(self.lazyfs_log):
            return 0
        return open(self.lazyfs_log, errors="replace").read().count("cache is cleared")

    def start_run(self, name):
        self.output = open(os.path.join(self.dir, name + ".out"), "w")
        return subprocess.Popen([os.path.join(self.servers.build, "src/DaltraUpdate"),
                                 "--automatico"], cwd=self.inst, env=self.env,
                                stdout=self.output, stderr=subprocess.STDOUT)

    def on_disk(self, relative):
        """A file as the disk holds it (read from the folder under the mount)."""
        path = os.path.join(self.backing, "SIS", relative)
        return open(path, "rb").read() if os.path.isfile(path) else None

    def states(self):
        return {name: describe(self.on_disk(name), old, new, self.also.get(name))
                for name, (old, new) in self.versions.items()}

    def reports(self):
        folder = os.path.join(self.backing, "SIS")
        return sorted(n for n in os.listdir(folder) if n.startswith("SCRIPT_ERRO"))

    def run_log(self):
        return self.on_disk("DaltraUpdate.log") or b""

    def record(self):
        rows = self.query("SELECT COUNT(*) FROM ARQUIVOS_BAIXADOS WHERE NOME = 'ServicoFiscal.exe'")
        return int(rows[0]) if rows else 0

    def versao(self):
        rows = self.query("SELECT VERSAO FROM VERSAO")
        return rows[0] if rows else "?"

    def close(self):
        self.service("stop")
        subprocess.run(["fusermount3", "-uz", self.mount], stderr=subprocess.DEVNULL)
        self.lazyfs.send_signal(signal.SIGTERM)
        try:
            self.lazyfs.wait(10)
        except subprocess.TimeoutExpired:
            self.lazyfs.kill()
            self.lazyfs.wait()


def report_whole(data):
    """A script-error report holds its head and the whole script, down to the version's mark."""
    text = data.decode("latin-1")
    return text.startswith("/* ERRO: ") and text.endswith("update versao set versao='0046';\r\n")


def run_case(case, work, lazyfs, servers):
    """One cut; the lines of the table and the problems seen."""
    inst = Installation(work, case, lazyfs, servers)
    problems = []
    rows = []
    try:
        process = inst.start_run("run1")
        # What the updater does is watched through the mount, which shows its files at once.
        seen = inst.inst
        if case == "after-run":
            code = process.wait(300)
            what = "after the run ended (exit %d)" % code
        elif case == "program-file":
            temp = os.path.join(seen, "DaltraPDV.exe.dau-tmp")
            wait_for("DaltraPDV.exe to download",
                     lambda: os.path.exists(temp) and os.path.getsize(temp) > 500000, 120, process)
            what = "while DaltraPDV.exe downloaded"
        elif case == "service-download":
            temp = os.path.join(seen, "Servico", "ServicoFiscal.exe.dau-tmp")
            wait_for("the service program to download",
                     lambda: os.path.exists(temp) and os.path.getsize(temp) > 1000000, 180, process)
            what = "while ServicoFiscal.exe downloaded"
        elif case == "swap-record":
            target = os.path.join(seen, "Servico", "ServicoFiscal.exe")
            wait_for("the swap", lambda: os.path.isfile(target) and
                     os.path.getsize(target) == len(servers.service_new) and
                     not os.path.exists(target + ".dau-tmp"), 180, process)
            what = "between the service program's swap and its record"
        elif case == "failing-script-end":
            code = process.wait(300)
            what = "after the run ended at the failing script (exit %d)" % code
        else:
            wait_for("the script-error report", lambda: any(
                n.startswith("SCRIPT_ERRO_") for n in os.listdir(seen)), 180, process)
            what = "right after the failing script's report appeared"
        # The power cut: the updater stops where it is and the unsynced bytes are gone.
        if process.poll() is None:
            process.kill()
        process.wait()
        inst.clear_cache()
        after_cut = inst.states()
        record_after_cut = inst.record()
        versao_after_cut = inst.versao()
        reports = inst.reports()
        log("-- cut %s: %s" % (case, what))
        for name, state in after_cut.items():
            if state not in ("old", "new", "missing") or (
                    state == "missing" and inst.versions[name][0] is not None):
                problems.append("%s after the cut of %s: %s" % (name, case, state))
        for report in reports:
            if not report_whole(inst.on_disk(report)):
                problems.append("%s after the cut of %s: not whole (%d bytes)"
                                % (report, case, len(inst.on_disk(report))))
        if case.startswith("failing-script") and versao_after_cut == "0046" and not reports:
            problems.append("the failed version 0046 is marked without its report")
        if case == "swap-record" and record_after_cut:
            log("   (the cut came after the record; the case did not cut where it meant to)")
        if case == "after-run":
            if b"Fim" not in inst.run_log():
                problems.append("the run log lost its last lines in the cut after the run")
            if after_cut and any(s != "new" for n, s in after_cut.items()):
                problems.append("a file of the finished run is not new after the cut")

        # The machine starts again: the service with it, from whatever file is there.
        inst.service("stop")
        inst.service("start")
        if after_cut.get("Servico/ServicoFiscal.exe") in ("old", "new") and not inst.service_runs():
            # The second run would take this machine for one that does not run the service.
            problems.append("the service did not start from its whole file after the cut of %s"
                            % case)
        second = inst.start_run("run2")
        code2 = second.wait(300)
        inst.clear_cache()  # what the second run left must be on the disk too
        after_second = inst.states()
        record_after_second = inst.record()
        run_log = inst.run_log().decode("utf-8", "replace")
        if case.startswith("failing-script"):
            expected_code = 3  # a report lies in the start folder: the updater refuses to run
            if not reports or not all(report_whole(inst.on_disk(r)) for r in reports):
                problems.append("the report is not whole before the second run")
        else:
            expected_code = 0
            for name, state in after_second.items():
                if state != "new" and state != inst.also.get(name, ("new",))[0]:
                    problems.append("%s after the second run of %s: %s" % (name, case, state))
            if record_after_second != 1:
                problems.append("%d download records after the second run of %s"
                                % (record_after_second, case))
        if code2 != expected_code:
            problems.append("the second run of %s ended with %d, not %d"
                            % (case, code2, expected_code))
        if ("código de saída %d" % code2) not in run_log:
            problems.append("the run log of %s does not end with the second run's code" % case)
        for name in inst.versions:
            rows.append((case, name, after_cut[name], after_second[name]))
        rows.append((case, "download record", str(record_after_cut), str(record_after_second)))
        rows.append((case, "VERSAO", versao_after_cut, inst.versao()))
        rows.append((case, "SCRIPT_ERRO report", ", ".join(
            "whole" if report_whole(inst.on_disk(r)) else "NOT WHOLE" for r in reports) or "none",
            "exit %d" % code2))
    finally:
        inst.close()
    return rows, problems


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 64
    lazyfs, build = sys.argv[1], os.path.abspath(sys.argv[2])
    cases = sys.argv[3:] or CASES
    work = tempfile.mkdtemp(prefix="daltra-powercut.")
    servers = Servers(work, build)
    all_rows, all_problems = [], []
    failing_loaded = False
    try:
        for case in CASES:
            if case not in cases:
                continue
            if case.startswith("failing-script") and not failing_loaded:
                servers.sql_file(os.path.join(ROOT, "scripts/demo-data/failing-script.sql"))
                failing_loaded = True
            rows, problems = run_case(case, work, lazyfs, servers)
            all_rows += rows
            all_problems += problems
    finally:
        servers.stop()
    log("")
    log("%-18s %-31s %-28s %s" % ("cut", "file", "after the cut", "after a second run"))
    for row in all_rows:
        log("%-18s %-31s %-28s %s" % row)
    log("")
    if all_problems:
        for problem in all_problems:
            log("FAILED: " + problem)
        log("(files and logs kept in %s)" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    log("Power cuts: every file old or new and whole after each cut; all new after a second run.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
