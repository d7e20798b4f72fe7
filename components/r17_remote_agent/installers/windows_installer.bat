@echo off
rem Quorvel erisim ajani kurucusu (Windows). "Yonetici olarak calistir" ile baslatin.
rem Ajani ve kullandigi dosyalari yalniz yoneticilerin yazabildigi bir klasore kopyalar,
rem paketin ayarlarini ajana birakir, "Quorvel" hizmetini LocalSystem ile otomatik baslayan
rem hizmet olarak kaydeder, yazilimla Ctrl+Alt+Del gonderilmesine izin verir, hizmeti
rem baslatir ve ajanin bildirdigi Cihaz ID'sini ve parmak izini yazar.
setlocal
set "PKG=%~dp0"
set "DEST=%ProgramFiles%\Quorvel"
rem Written by the agent at every start: its settings, device ID and fingerprint, or "HATA:".
set "STATUS=%DEST%\agent_status.txt"

if not exist "%PKG%windows\service-host.exe" (
    echo HATA: Pakette Windows hizmeti yok: windows\service-host.exe
    echo Bu paket Windows hizmeti derlenmemis bir kurulumda uretildi.
    exit /b 2
)
if not exist "%PKG%windows\R17_Remote_Agent.exe" (
    echo HATA: Pakette Windows erisim ajani yok: windows\R17_Remote_Agent.exe
    echo Windows icin derlenmis ajani paketin "windows" klasorune koyup kurucuyu yeniden calistirin.
    exit /b 2
)
if not exist "%PKG%agent_preset.json" (
    echo HATA: Pakette ayar dosyasi yok: agent_preset.json
    exit /b 2
)

rem Writing into the Windows folder needs administrator rights; try it before changing anything.
copy /y nul "%SystemRoot%\quorvel_admin_check.tmp" >nul 2>&1
if errorlevel 1 (
    echo HATA: Bu kurucuyu sag tiklayip "Yonetici olarak calistir" ile baslatin.
    exit /b 1
)
del "%SystemRoot%\quorvel_admin_check.tmp" >nul 2>&1

sc query Quorvel >nul 2>&1
if not errorlevel 1 (
    echo Onceki Quorvel hizmeti durduruluyor...
    sc stop Quorvel >nul 2>&1
    call :wait_stopped
)

rem "if errorlevel" rather than "||": some command interpreters misreport copy's result there.
if not exist "%DEST%" mkdir "%DEST%"
if not exist "%DEST%" goto :copy_failed
rem The programs, their libraries, Qt's plug-in folders and the fonts.
xcopy "%PKG%windows" "%DEST%\" /e /i /y /q >nul
if errorlevel 1 goto :copy_failed
if exist "%STATUS%" del "%STATUS%" >nul 2>&1
if exist "%STATUS%" goto :copy_failed
rem The agent takes the preset from here at its next start and removes it.
copy /y "%PKG%agent_preset.json" "%DEST%\" >nul
if errorlevel 1 goto :copy_failed
rem The programs: the system and administrators write, users only run; the preset (it holds
rem the controller's key and the password's verifier): the system and administrators only.
icacls "%DEST%" /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX >nul 2>&1
if errorlevel 1 echo UYARI: "%DEST%" klasorunun erisim haklari ayarlanamadi; klasoru yalniz yoneticilerin yazabildigini denetleyin.
icacls "%DEST%\agent_preset.json" /inheritance:r /grant:r *S-1-5-18:F *S-1-5-32-544:F >nul 2>&1
if errorlevel 1 echo UYARI: Ayar dosyasinin erisim haklari ayarlanamadi: "%DEST%\agent_preset.json"

sc query Quorvel >nul 2>&1
if errorlevel 1 (
    sc create Quorvel binPath= "\"%DEST%\service-host.exe\"" start= auto obj= LocalSystem DisplayName= "Quorvel" >nul
    if errorlevel 1 goto :service_failed
) else (
    sc config Quorvel binPath= "\"%DEST%\service-host.exe\"" start= auto obj= LocalSystem >nul
    if errorlevel 1 goto :service_failed
)
rem SoftwareSASGeneration 1: services may send Ctrl+Alt+Del.
reg add "HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System" /v SoftwareSASGeneration /t REG_DWORD /d 1 /f >nul 2>&1
if errorlevel 1 echo UYARI: Ctrl+Alt+Del izni ayarlanamadi; kilit ekraninda Ctrl+Alt+Del gonderilemeyebilir.
sc start Quorvel >nul
if errorlevel 1 goto :service_failed

echo Quorvel hizmeti baslatildi; erisim ajaninin acilmasi bekleniyor...
call :wait_status
if not exist "%STATUS%" goto :agent_silent
echo.
rem The status is UTF-8; the console shows it as such for as long as it is typed.
for /f "tokens=2 delims=:." %%c in ('chcp') do set "CODEPAGE=%%c"
chcp 65001 >nul 2>&1
type "%STATUS%"
if defined CODEPAGE chcp %CODEPAGE% >nul 2>&1
echo.
rem "find" rather than "findstr": it behaves the same in every command interpreter.
find "HATA:" "%STATUS%" >nul
if not errorlevel 1 goto :agent_failed

echo Quorvel kuruldu ve calisiyor: %DEST%
echo Bilgisayar yeniden basladiginda hizmet ajani kendiliginden baslatir.
echo Cihaz ID'sini ve parmak izini baglanacak yoneticiyle karsilastirin.
exit /b 0

:copy_failed
echo HATA: Dosyalar "%DEST%" klasorune kopyalanamadi. Klasorde acik bir Quorvel programi varsa kapatip kurucuyu yeniden calistirin.
exit /b 1

:service_failed
echo HATA: "Quorvel" hizmeti kaydedilemedi veya baslatilamadi.
exit /b 1

:agent_silent
echo HATA: "Quorvel" hizmeti calisiyor, ama erisim ajani 60 saniyede acilmadi.
echo Bilgisayarda oturum acik degilse ajan oturum acilinca baslar; aciksa "%DEST%" klasorundeki dosyalari denetleyip kurucuyu yeniden calistirin.
exit /b 1

:agent_failed
echo HATA: Erisim ajani paketin ayarlariyla calisamiyor; yukaridaki HATA satirina bakin.
exit /b 1

rem Waits up to about 30 s for the service to report stopped.
:wait_stopped
set tries=0
:wait_stopped_loop
sc query Quorvel | find "STOPPED" >nul && goto :eof
set /a tries+=1
if %tries% gtr 30 goto :eof
ping -n 2 127.0.0.1 >nul
goto wait_stopped_loop

rem Waits up to about 60 s for the agent's status.
:wait_status
set tries=0
:wait_status_loop
if exist "%STATUS%" goto :eof
set /a tries+=1
if %tries% gtr 60 goto :eof
ping -n 2 127.0.0.1 >nul
goto wait_status_loop
