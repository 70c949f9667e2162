<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>About</name>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Diruvidari spirometry workstation team</source>
        <translation>肺功能工作站开发团队</translation>
    </message>
</context>
<context>
    <name>CaseManagerWidget</name>
    <message>
        <source>Visit history</source>
        <translation>就诊历史</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
</context>
<context>
    <name>ColorWidget</name>
    <message>
        <source>Best</source>
        <translation>最佳</translation>
    </message>
    <message>
        <source>Worst</source>
        <translation>最差</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
</context>
<context>
    <name>ConclusionDlg</name>
    <message>
        <source>Conclusion</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>The conclusion could not be saved.</source>
        <translation>结论无法保存。</translation>
    </message>
</context>
<context>
    <name>DataFolderLock</name>
    <message>
        <source>Another Diruvidari is already working on the data folder %1. Only one program at a time may work on it: use the one that is open, or close it and start again.</source>
        <translation>另一个肺功能程序正在使用数据文件夹 %1。同一时间只能有一个程序使用该文件夹：请使用已打开的程序，或将其关闭后重新启动。</translation>
    </message>
    <message>
        <source>The data folder %1 is locked from another computer: its lock file %2 names the computer %3 and the process %4. Only one program at a time may work on the folder. Once no program works on it on any computer (that computer may have stopped with the program open, or been renamed), the lock file may be removed; then start again.</source>
        <translation>数据文件夹 %1 已被另一台计算机锁定：其锁文件 %2 记录的计算机为 %3，进程号为 %4。同一时间只能有一个程序使用该文件夹。确认没有任何计算机上的程序在使用该文件夹后（那台计算机可能在程序打开时停机，或已改名），可以删除该锁文件，然后重新启动。</translation>
    </message>
</context>
<context>
    <name>Draw</name>
    <message>
        <source>Flow speed</source>
        <translation>流速</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>容积</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Open dt file error</source>
        <translation>打开dt文件错误</translation>
    </message>
</context>
<context>
    <name>DrawTendencyChartWidget</name>
    <message>
        <source>Show predicted percent area</source>
        <translation>显示预计值百分比区域</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>原始视图</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Param</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Predicted</source>
        <translation>预计值</translation>
    </message>
    <message>
        <source>Predict</source>
        <translation>预计值</translation>
    </message>
</context>
<context>
    <name>DrawWidget</name>
    <message>
        <source>Overspeed</source>
        <translation>超速</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>容积</translation>
    </message>
    <message>
        <source>Flow</source>
        <translation>流量</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>Partake in test</source>
        <translation>参与测试</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Set best</source>
        <translation>设为最佳</translation>
    </message>
    <message>
        <source>Hide other</source>
        <translation>隐藏其他</translation>
    </message>
    <message>
        <source>First 1 curve</source>
        <translation>前1条曲线</translation>
    </message>
    <message>
        <source>First 3 curve</source>
        <translation>前3条曲线</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>pre</source>
        <translation>用药前</translation>
    </message>
    <message>
        <source>after</source>
        <translation>用药后</translation>
    </message>
    <message>
        <source>The test could not be deleted from %1.</source>
        <translation>无法从 %1 删除该测试。</translation>
    </message>
    <message>
        <source>The ranking could not be saved to %1.</source>
        <translation>无法将排序保存到 %1。</translation>
    </message>
</context>
<context>
    <name>GetDataDlg</name>
    <message>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <source>Download device data</source>
        <translation>下载设备数据</translation>
    </message>
    <message>
        <source>Get data</source>
        <translation>获取数据</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Distribute</source>
        <translation>分配</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Gender</source>
        <translation>性别</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>预计值标准</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>年龄</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>身高</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>体重</translation>
    </message>
    <message>
        <source>Pre medical</source>
        <translation>用药前</translation>
    </message>
    <message>
        <source>After medical</source>
        <translation>用药后</translation>
    </message>
    <message>
        <source>Test time</source>
        <translation>测试时间</translation>
    </message>
    <message>
        <source>Cancel all</source>
        <translation>全不选</translation>
    </message>
    <message>
        <source>Please click on check box in list</source>
        <translation>请在列表中勾选复选框</translation>
    </message>
</context>
<context>
    <name>GetDataProgressDlg</name>
    <message>
        <source>Get device data</source>
        <translation>获取设备数据</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重新开始</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>总数</translation>
    </message>
    <message>
        <source>Received %1 of %2 tests</source>
        <translation>已接收 %1 / %2 项测试</translation>
    </message>
    <message>
        <source>The number of tests in the device could not be read</source>
        <translation>无法读取设备中的测试数量</translation>
    </message>
    <message>
        <source>No test data in device</source>
        <translation>设备中没有测试数据</translation>
    </message>
    <message>
        <source>Received %1 of %2 tests; cannot write to
%3</source>
        <translation>已接收 %1/%2 个测试；无法写入
%3</translation>
    </message>
    <message>
        <source>Saving the received tests...</source>
        <translation>正在保存已接收的测试...</translation>
    </message>
</context>
<context>
    <name>MainReportConclusionDlg</name>
    <message>
        <source>Conclusion</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Auto diagnosis</source>
        <translation>自动诊断</translation>
    </message>
    <message>
        <source>Choose a visit with tests to save its conclusion.</source>
        <translation>请选择有测试的就诊日期后再保存结论。</translation>
    </message>
    <message>
        <source>The conclusion could not be saved to %1.</source>
        <translation>结论无法保存到 %1。</translation>
    </message>
    <message>
        <source>Exceed report display.</source>
        <translation>超出报告显示范围。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>Create new patient</source>
        <translation>新建患者</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Exit the application</source>
        <translation>退出程序</translation>
    </message>
    <message>
        <source>System setting</source>
        <translation>系统设置</translation>
    </message>
    <message>
        <source>Set device</source>
        <translation>设备设置</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Get device data</source>
        <translation>获取设备数据</translation>
    </message>
    <message>
        <source>Trend chart</source>
        <translation>趋势图</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Main menu</source>
        <translation>主菜单</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>The help page %1 is missing.</source>
        <translation>帮助页面 %1 不存在。</translation>
    </message>
    <message>
        <source>The help page %1 cannot be opened.</source>
        <translation>无法打开帮助页面 %1。</translation>
    </message>
    <message>
        <source>Please choose item in list</source>
        <translation>请在列表中选择一项</translation>
    </message>
    <message>
        <source>No test data</source>
        <translation>没有测试数据</translation>
    </message>
</context>
<context>
    <name>ManageFVC</name>
    <message>
        <source>Test qulity</source>
        <translation>测试质量</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>重复性</translation>
    </message>
</context>
<context>
    <name>ManageWidget</name>
    <message>
        <source>Current day</source>
        <translation>当天</translation>
    </message>
    <message>
        <source>Current week</source>
        <translation>本周</translation>
    </message>
    <message>
        <source>Current month</source>
        <translation>本月</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <source>Visit records</source>
        <translation>就诊记录</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Visit</source>
        <translation>就诊</translation>
    </message>
    <message>
        <source>The patient database %1 cannot be read:
%2</source>
        <translation>无法读取病人数据库 %1：
%2</translation>
    </message>
    <message>
        <source>Please choose item in list</source>
        <translation>请在列表中选择一项</translation>
    </message>
    <message>
        <source>Are you sure delete the patient&apos;s info?</source>
        <translation>确定删除该病人的信息吗？</translation>
    </message>
    <message>
        <source>Failed to delete the patient&apos;s info</source>
        <translation>删除病人信息失败</translation>
    </message>
    <message>
        <source>Failed to move %1 to %2</source>
        <translation>无法将 %1 移动到 %2</translation>
    </message>
    <message>
        <source>NO.</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>年龄</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>性别</translation>
    </message>
    <message>
        <source>Nation</source>
        <translation>人种</translation>
    </message>
</context>
<context>
    <name>ParamList</name>
    <message>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <source>Test time</source>
        <translation>测试时间</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>性别</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>年龄</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>身高</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>体重</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>预计值标准</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>最佳值</translation>
    </message>
    <message>
        <source>%Pred.</source>
        <translation>最佳/预计%</translation>
    </message>
    <message>
        <source>Pred.</source>
        <translation>预计值</translation>
    </message>
    <message>
        <source>%CHG</source>
        <translation>改善率%</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source> repeatable</source>
        <translation> 可重复</translation>
    </message>
    <message>
        <source> not repeatable</source>
        <translation> 不可重复</translation>
    </message>
    <message>
        <source>Less than 3 acceptable;</source>
        <translation>可接受的测试少于3次;</translation>
    </message>
    <message>
        <source>Initiation of expiration is explosive</source>
        <translation>呼气起始爆发有力</translation>
    </message>
    <message>
        <source>Initiation of expiration no explosive</source>
        <translation>呼气起始爆发不足</translation>
    </message>
    <message>
        <source>Expiration time less than</source>
        <translation>呼气时间少于</translation>
    </message>
    <message>
        <source>Expiration time is longer than</source>
        <translation>呼气时间长于</translation>
    </message>
    <message>
        <source>Select the test column in list to delete</source>
        <translation>请在列表中选择要删除的测试列</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>The table could not be saved to %1.</source>
        <translation>无法将表格保存到 %1。</translation>
    </message>
    <message>
        <source>The report values could not be saved to %1.</source>
        <translation>无法将报告数值保存到 %1。</translation>
    </message>
    <message>
        <source>Test files that could not be read: %1</source>
        <translation>无法读取的测试文件：%1</translation>
    </message>
</context>
<context>
    <name>PatientFolderCheck</name>
    <message>
        <source>This patient&apos;s record cannot be used: its id is not a valid folder name.</source>
        <translation>无法使用该患者的记录：其编号不是有效的文件夹名称。</translation>
    </message>
</context>
<context>
    <name>PatientInfoDlg</name>
    <message>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <source>Base info</source>
        <translation>基本信息</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>病人编号</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>性别</translation>
    </message>
    <message>
        <source>Birthday</source>
        <translation>出生日期</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>身高</translation>
    </message>
    <message>
        <source>cm (10~300)</source>
        <translation>厘米 (10~300)</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>体重</translation>
    </message>
    <message>
        <source>kg (10~300)</source>
        <translation>公斤 (10~300)</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>预计值标准</translation>
    </message>
    <message>
        <source>Set default</source>
        <translation>设为默认</translation>
    </message>
    <message>
        <source>Obligatory fields</source>
        <translation>必填项</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Detail</source>
        <translation>详细</translation>
    </message>
    <message>
        <source>Detail info</source>
        <translation>详细信息</translation>
    </message>
    <message>
        <source>Occupation</source>
        <translation>职业</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>Postal code</source>
        <translation>邮编</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>Province</source>
        <translation>省份</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>国家</translation>
    </message>
    <message>
        <source>Tel</source>
        <translation>电话</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>电子邮件</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>照片</translation>
    </message>
    <message>
        <source>No smoker</source>
        <translation>不吸烟</translation>
    </message>
    <message>
        <source>Smoker</source>
        <translation>吸烟</translation>
    </message>
    <message>
        <source>Ex-smoker</source>
        <translation>已戒烟</translation>
    </message>
    <message>
        <source>Physical examination</source>
        <translation>体检</translation>
    </message>
    <message>
        <source>Physical regular examination</source>
        <translation>定期体检</translation>
    </message>
    <message>
        <source>Visit info</source>
        <translation>就诊信息</translation>
    </message>
    <message>
        <source>Smoke state</source>
        <translation>吸烟状况</translation>
    </message>
    <message>
        <source>Visit reason</source>
        <translation>就诊原因</translation>
    </message>
    <message>
        <source>Symptoms</source>
        <translation>症状</translation>
    </message>
    <message>
        <source>Risks</source>
        <translation>危险因素</translation>
    </message>
    <message>
        <source>Prescriptions</source>
        <translation>用药</translation>
    </message>
    <message>
        <source>Lung diseases</source>
        <translation>肺部疾病</translation>
    </message>
    <message>
        <source>Other diseases</source>
        <translation>其他疾病</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>With * must fill</source>
        <translation>带 * 的项目必须填写</translation>
    </message>
    <message>
        <source>Please choose the brithday</source>
        <translation>请选择出生日期</translation>
    </message>
    <message>
        <source>Height can&apos;t be null</source>
        <translation>身高不能为空</translation>
    </message>
    <message>
        <source>Weight can&apos;t be null</source>
        <translation>体重不能为空</translation>
    </message>
    <message>
        <source>Height between 10~300</source>
        <translation>身高应在 10~300 之间</translation>
    </message>
    <message>
        <source>Weight between 10~300</source>
        <translation>体重应在 10~300 之间</translation>
    </message>
    <message>
        <source>Save visit card information error</source>
        <translation>保存就诊卡信息出错</translation>
    </message>
    <message>
        <source>Failed to save visit info</source>
        <translation>保存就诊信息失败</translation>
    </message>
    <message>
        <source>Failed to save the photo</source>
        <translation>保存照片失败</translation>
    </message>
    <message>
        <source>You have not made any changes</source>
        <translation>您没有做任何修改</translation>
    </message>
    <message>
        <source>Failed to save patient info</source>
        <translation>保存病人信息失败</translation>
    </message>
    <message>
        <source>Saving the patient...</source>
        <translation>正在保存病人信息...</translation>
    </message>
</context>
<context>
    <name>PeakParamListWidget</name>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Test time</source>
        <translation>测试时间</translation>
    </message>
    <message>
        <source>Please choose item in list</source>
        <translation>请在列表中选择一项</translation>
    </message>
    <message>
        <source>Are you sure to delete the items?</source>
        <translation>确定要删除这些项吗？</translation>
    </message>
    <message>
        <source>The test could not be deleted from %1.</source>
        <translation>无法从 %1 删除该测试。</translation>
    </message>
</context>
<context>
    <name>PrintMainReport</name>
    <message>
        <source>Param</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Pred.</source>
        <translation>预计值</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>最佳值</translation>
    </message>
    <message>
        <source>%Pred.</source>
        <translation>%预计值</translation>
    </message>
    <message>
        <source>Best1</source>
        <translation>最佳1</translation>
    </message>
    <message>
        <source>Best2</source>
        <translation>最佳2</translation>
    </message>
    <message>
        <source>Best3</source>
        <translation>最佳3</translation>
    </message>
    <message>
        <source>Best*</source>
        <translation>最佳值*</translation>
    </message>
    <message>
        <source>%Pred.*</source>
        <translation>%预计值*</translation>
    </message>
    <message>
        <source>Best1*</source>
        <translation>最佳1*</translation>
    </message>
    <message>
        <source>Best2*</source>
        <translation>最佳2*</translation>
    </message>
    <message>
        <source>Best3*</source>
        <translation>最佳3*</translation>
    </message>
    <message>
        <source>%Change</source>
        <translation>%变化</translation>
    </message>
    <message>
        <source>Doctor signature</source>
        <translation>医生签名</translation>
    </message>
    <message>
        <source>F-V</source>
        <translation>流量-容积</translation>
    </message>
    <message>
        <source>V-T</source>
        <translation>容积-时间</translation>
    </message>
    <message>
        <source>VC</source>
        <translation>VC</translation>
    </message>
    <message>
        <source>MVV</source>
        <translation>MVV</translation>
    </message>
    <message>
        <source>MV</source>
        <translation>MV</translation>
    </message>
    <message>
        <source>after</source>
        <translation>用药后</translation>
    </message>
</context>
<context>
    <name>PrintReport</name>
    <message>
        <source>Trend chart</source>
        <translation>趋势图</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>Doctor signature</source>
        <translation>医生签名</translation>
    </message>
</context>
<context>
    <name>PrintTendChartDlg</name>
    <message>
        <source>Print preview</source>
        <translation>打印预览</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>e-Report</source>
        <translation>电子报告</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Diruvidari</source>
        <translation>肺功能</translation>
    </message>
    <message>
        <source>Pre</source>
        <translation>用药前</translation>
    </message>
    <message>
        <source>After</source>
        <translation>用药后</translation>
    </message>
    <message>
        <source>Slight</source>
        <translation>轻度</translation>
    </message>
    <message>
        <source>Moderate</source>
        <translation>中度</translation>
    </message>
    <message>
        <source>Moderately serious</source>
        <translation>中重度</translation>
    </message>
    <message>
        <source>Serious</source>
        <translation>重度</translation>
    </message>
    <message>
        <source>Very serious</source>
        <translation>极重度</translation>
    </message>
    <message>
        <source>Normal lung volume test</source>
        <translation>肺容量检查正常</translation>
    </message>
    <message>
        <source>May be physiological</source>
        <translation>可能为生理性</translation>
    </message>
    <message>
        <source>Obstructive abnormality</source>
        <translation>阻塞性通气功能障碍</translation>
    </message>
    <message>
        <source>Restrictive anomaly</source>
        <translation>限制性通气功能障碍</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Zel</source>
        <translation>专业版</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <source>No smoker</source>
        <translation>不吸烟</translation>
    </message>
    <message>
        <source>Smoker</source>
        <translation>吸烟</translation>
    </message>
    <message>
        <source>Ex-smoker</source>
        <translation>已戒烟</translation>
    </message>
    <message>
        <source>Analysis Report</source>
        <translation>分析报告</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>性别</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>年龄</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>身高</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>体重</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Department</source>
        <translation>科室</translation>
    </message>
    <message>
        <source>Bed No.</source>
        <translation>床号</translation>
    </message>
    <message>
        <source>IDCard</source>
        <translation>身份证</translation>
    </message>
    <message>
        <source>Tel</source>
        <translation>电话</translation>
    </message>
    <message>
        <source>Smoke state</source>
        <translation>吸烟状况</translation>
    </message>
    <message>
        <source>Print time</source>
        <translation>打印时间</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Pred.</source>
        <translation>预计值</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>最佳值</translation>
    </message>
    <message>
        <source>%Pred.</source>
        <translation>%预计值</translation>
    </message>
    <message>
        <source>Best1</source>
        <translation>最佳1</translation>
    </message>
    <message>
        <source>Best2</source>
        <translation>最佳2</translation>
    </message>
    <message>
        <source>Best3</source>
        <translation>最佳3</translation>
    </message>
    <message>
        <source>Best*</source>
        <translation>最佳值*</translation>
    </message>
    <message>
        <source>%Pred.*</source>
        <translation>%预计值*</translation>
    </message>
    <message>
        <source>Best1*</source>
        <translation>最佳1*</translation>
    </message>
    <message>
        <source>Best2*</source>
        <translation>最佳2*</translation>
    </message>
    <message>
        <source>Best3*</source>
        <translation>最佳3*</translation>
    </message>
    <message>
        <source>%Change</source>
        <translation>%变化</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Caucassian</source>
        <comment>nation</comment>
        <translation>白种人</translation>
    </message>
    <message>
        <source>Oriental</source>
        <comment>nation</comment>
        <translation>东方人</translation>
    </message>
    <message>
        <source>Chinese</source>
        <comment>nation</comment>
        <translation>中国人</translation>
    </message>
    <message>
        <source>Japanese</source>
        <comment>nation</comment>
        <translation>日本人</translation>
    </message>
    <message>
        <source>Polynesian</source>
        <comment>nation</comment>
        <translation>波利尼西亚人</translation>
    </message>
    <message>
        <source>North Indian</source>
        <comment>nation</comment>
        <translation>北印度人</translation>
    </message>
    <message>
        <source>South Indian</source>
        <comment>nation</comment>
        <translation>南印度人</translation>
    </message>
    <message>
        <source>Pakistan</source>
        <comment>nation</comment>
        <translation>巴基斯坦人</translation>
    </message>
    <message>
        <source>African Descent</source>
        <comment>nation</comment>
        <translation>非洲裔</translation>
    </message>
    <message>
        <source>Nation</source>
        <translation>人种</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Birthday</source>
        <translation>出生日期</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Modify success</source>
        <translation>修改成功</translation>
    </message>
    <message>
        <source>Param</source>
        <translation>参数</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Predict</source>
        <translation>预计值</translation>
    </message>
    <message>
        <source>%Predict</source>
        <translation>最佳/预计%</translation>
    </message>
    <message>
        <source>%Predict*</source>
        <translation>用药后最佳/预计%</translation>
    </message>
    <message>
        <source>Device connected</source>
        <translation>设备已连接</translation>
    </message>
    <message>
        <source>Check the communication line</source>
        <translation>请检查通讯线</translation>
    </message>
    <message>
        <source>Calibration success</source>
        <translation>定标成功</translation>
    </message>
    <message>
        <source>Sync time success</source>
        <translation>同步设备时间成功</translation>
    </message>
    <message>
        <source>Set param success</source>
        <translation>参数设置成功</translation>
    </message>
    <message>
        <source>Set patient info success</source>
        <translation>病人信息设置成功</translation>
    </message>
    <message>
        <source>Delete data success</source>
        <translation>删除数据成功</translation>
    </message>
    <message>
        <source>pre</source>
        <translation>用药前</translation>
    </message>
    <message>
        <source>after</source>
        <translation>用药后</translation>
    </message>
    <message>
        <source>Exceed report display.</source>
        <translation>超出报告显示范围。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 已存在。
是否替换？</translation>
    </message>
    <message>
        <source>The report could not be saved as %1.</source>
        <translation>报告无法保存为 %1。</translation>
    </message>
    <message>
        <source>Stopping the device...</source>
        <translation>正在停止设备...</translation>
    </message>
</context>
<context>
    <name>RealTimeDlg</name>
    <message>
        <source>Param result error</source>
        <translation>参数结果错误</translation>
    </message>
    <message>
        <source>VC failed</source>
        <translation>肺活量测试失败</translation>
    </message>
    <message>
        <source>Least four smooth breaths</source>
        <translation>至少四次平稳呼吸</translation>
    </message>
    <message>
        <source>Four smooth breaths have finded</source>
        <translation>已找到四次平稳呼吸</translation>
    </message>
    <message>
        <source>Least two breaths</source>
        <translation>至少两次呼吸</translation>
    </message>
    <message>
        <source>Real-time acquisition</source>
        <translation>实时采集</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>重新开始</translation>
    </message>
    <message>
        <source>Overspeed,maximum acceptable speed 16.0L/s</source>
        <translation>流速过快，最大可接受流速 16.0L/s</translation>
    </message>
    <message>
        <source>The test could not be saved: %1</source>
        <translation>测试无法保存：%1</translation>
    </message>
    <message>
        <source>Saving the test...</source>
        <translation>正在保存测试...</translation>
    </message>
</context>
<context>
    <name>ResultManager</name>
    <message>
        <source>Test time</source>
        <translation>测试时间</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Select the test column in list to delete</source>
        <translation>请在列表中选择要删除的测试列</translation>
    </message>
    <message>
        <source>Conclusion</source>
        <translation>结论</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>SearchCaseDlg</name>
    <message>
        <source>Search</source>
        <translation>查找</translation>
    </message>
    <message>
        <source>Search patient</source>
        <translation>查找病人</translation>
    </message>
    <message>
        <source>Visit Date</source>
        <translation>就诊日期</translation>
    </message>
</context>
<context>
    <name>SelectPatientDlg</name>
    <message>
        <source>Diruvidari</source>
        <translation>肺功能</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Please choose item in list</source>
        <translation>请在列表中选择一项</translation>
    </message>
    <message>
        <source>No test of device patient %1 was found in %2 to move: it was moved or removed before. Its row stays in the list until &quot;Get data&quot; downloads the tests again.</source>
        <translation>在 %2 中未找到设备病人 %1 的待移动测试：这些测试此前已被移动或删除。该行将留在列表中，直到“获取数据”重新下载这些测试。</translation>
    </message>
    <message>
        <source>Moving the tests...</source>
        <translation>正在移动测试...</translation>
    </message>
</context>
<context>
    <name>SetDeviceDlg</name>
    <message>
        <source>Age between 6~100</source>
        <translation>年龄应在 6~100 之间</translation>
    </message>
    <message>
        <source>Height between 80~240</source>
        <translation>身高应在 80~240 之间</translation>
    </message>
    <message>
        <source>Weight between 15~250</source>
        <translation>体重应在 15~250 之间</translation>
    </message>
    <message>
        <source>Communication line error</source>
        <translation>通讯线错误</translation>
    </message>
    <message>
        <source>Push calibration barrel first,then pull.</source>
        <translation>请先推定标筒，再拉。</translation>
    </message>
    <message>
        <source>Device open error</source>
        <translation>设备打开错误</translation>
    </message>
    <message>
        <source>Again push pull barrel</source>
        <translation>请再次推拉定标筒</translation>
    </message>
    <message>
        <source>Again calibration</source>
        <translation>请重新定标</translation>
    </message>
    <message>
        <source>Check barrel volume</source>
        <translation>请检查定标筒容积</translation>
    </message>
    <message>
        <source>Calibration failed</source>
        <translation>定标失败</translation>
    </message>
    <message>
        <source>Scaler timeout</source>
        <translation>定标超时</translation>
    </message>
    <message>
        <source>Push pull barrel</source>
        <translation>请推拉定标筒</translation>
    </message>
    <message>
        <source>Set device</source>
        <translation>设备设置</translation>
    </message>
    <message>
        <source>Patient info</source>
        <translation>病人信息</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>定标</translation>
    </message>
    <message>
        <source>About device</source>
        <translation>关于设备</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <source>Sex</source>
        <translation>性别</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>年龄</translation>
    </message>
    <message>
        <source>(6~100)</source>
        <translation>(6~100)</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>身高</translation>
    </message>
    <message>
        <source>cm (80~240)</source>
        <translation>cm (80~240)</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>体重</translation>
    </message>
    <message>
        <source>kg (15~250)</source>
        <translation>kg (15~250)</translation>
    </message>
    <message>
        <source>Predict standard</source>
        <translation>预计值标准</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <source>Set patient info to device</source>
        <translation>向设备发送病人信息</translation>
    </message>
    <message>
        <source>Recapture</source>
        <translation>重新获取</translation>
    </message>
    <message>
        <source>Param calibration</source>
        <translation>参数定标</translation>
    </message>
    <message>
        <source>Device expiration</source>
        <translation>设备呼气系数</translation>
    </message>
    <message>
        <source>New expiration</source>
        <translation>新呼气系数</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Barrel calibration</source>
        <translation>定标筒定标</translation>
    </message>
    <message>
        <source>Capacity</source>
        <translation>容积</translation>
    </message>
    <message>
        <source>Synchro</source>
        <translation>同步</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Device time</source>
        <translation>设备时间</translation>
    </message>
    <message>
        <source>System time</source>
        <translation>系统时间</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <source>Tests stored in the device</source>
        <translation>设备中存储的测试</translation>
    </message>
    <message>
        <source>Failed to synchronization device time</source>
        <translation>同步设备时间失败</translation>
    </message>
    <message>
        <source>Failed send to device</source>
        <translation>发送到设备失败</translation>
    </message>
    <message>
        <source>Please input value 105~150</source>
        <translation>请输入 105~150 之间的值</translation>
    </message>
    <message>
        <source>The inspiration factor of the device is not known or not within 100~150: nothing was sent.</source>
        <translation>设备的吸气系数未知或不在 100~150 之间：未发送任何内容。</translation>
    </message>
    <message>
        <source>Failed set param</source>
        <translation>参数设置失败</translation>
    </message>
    <message>
        <source>Delete test data in device.
And not recoverable.</source>
        <translation>删除设备中的测试数据。
删除后无法恢复。</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>Device version</source>
        <translation>设备版本</translation>
    </message>
    <message>
        <source>Scaler cancel</source>
        <translation>定标已取消</translation>
    </message>
    <message>
        <source>Close device error</source>
        <translation>关闭设备错误</translation>
    </message>
</context>
<context>
    <name>SystemSettingDlg</name>
    <message>
        <source>Predict</source>
        <translation>预计值</translation>
    </message>
    <message>
        <source>Best param value in all</source>
        <translation>所有测试中的最佳参数值</translation>
    </message>
    <message>
        <source>Best/Predict</source>
        <translation>最佳值/预计值</translation>
    </message>
    <message>
        <source>First 1 curve in all</source>
        <translation>所有测试中排名第1的曲线</translation>
    </message>
    <message>
        <source>First 2 curve in all</source>
        <translation>所有测试中排名第2的曲线</translation>
    </message>
    <message>
        <source>First 3 curve in all</source>
        <translation>所有测试中排名第3的曲线</translation>
    </message>
    <message>
        <source>(Best after-Best pre)/Best pre</source>
        <translation>(用药后最佳值-用药前最佳值)/用药前最佳值</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>界面</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>点</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Predict value</source>
        <translation>预计值显示</translation>
    </message>
    <message>
        <source>First 1 curve</source>
        <translation>前1条曲线</translation>
    </message>
    <message>
        <source>First 3 curves</source>
        <translation>前3条曲线</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Main title</source>
        <translation>主标题</translation>
    </message>
    <message>
        <source>Sub title</source>
        <translation>副标题</translation>
    </message>
    <message>
        <source>Report logo</source>
        <translation>报告标志</translation>
    </message>
    <message>
        <source>Doctor signature</source>
        <translation>医生签名</translation>
    </message>
    <message>
        <source>Page size</source>
        <translation>纸张大小</translation>
    </message>
    <message>
        <source>Print curves</source>
        <translation>打印曲线</translation>
    </message>
    <message>
        <source>Print param columns</source>
        <translation>打印参数列</translation>
    </message>
    <message>
        <source>Footer information</source>
        <translation>页脚信息</translation>
    </message>
    <message>
        <source>Print setting</source>
        <translation>打印设置</translation>
    </message>
    <message>
        <source>After taking medicine</source>
        <translation>用药后</translation>
    </message>
    <message>
        <source>Print column max number</source>
        <translation>打印列数最多为</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1: %2. The changes hold only until the program ends.</source>
        <translation>无法将设置保存到 %1：%2。所做的更改仅在程序结束前有效。</translation>
    </message>
</context>
<context>
    <name>TendDlg</name>
    <message>
        <source>Trend chart</source>
        <translation>趋势图</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>打印</translation>
    </message>
    <message>
        <source>Pred.</source>
        <translation>预计值</translation>
    </message>
    <message>
        <source>Test time</source>
        <translation>测试时间</translation>
    </message>
</context>
<context>
    <name>TestFileMove</name>
    <message>
        <source>A move of tests that was cut short, recorded in %1, could not be completed, so the downloaded tests stay where they are. Make sure the data folder can be written (free disk space, its permissions), then try again.</source>
        <translation>记录在 %1 中的一次被中断的测试移动无法完成，因此下载的测试保留在原处。请确保数据文件夹可以写入（磁盘空间充足、权限正确），然后重试。</translation>
    </message>
    <message>
        <source>after medication</source>
        <translation>用药后</translation>
    </message>
    <message>
        <source>before medication</source>
        <translation>用药前</translation>
    </message>
    <message>
        <source>The test: patient %1, %2, %3 %4, file %5.</source>
        <translation>该测试：病人 %1，%2，%3 %4，文件 %5。</translation>
    </message>
    <message>
        <source>Its files lie at:%1</source>
        <translation>其文件位于：%1</translation>
    </message>
    <message>
        <source>Not found: %1</source>
        <translation>未找到：%1</translation>
    </message>
    <message>
        <source>The record %1 of a move of tests that was cut short was set aside: %2.</source>
        <translation>一次被中断的测试移动的记录 %1 已被搁置：%2。</translation>
    </message>
    <message>
        <source>Until %1 is deleted, downloads leave its files in the staging folder where they are.</source>
        <translation>在删除 %1 之前，下载会将该测试在暂存文件夹中的文件保留在原处。</translation>
    </message>
    <message>
        <source>Until %1 is deleted, downloads leave these files in the staging folder where they are:%2</source>
        <translation>在删除 %1 之前，下载会将暂存文件夹中的以下文件保留在原处：%2</translation>
    </message>
    <message>
        <source>Once you have checked the files it names, delete %1.</source>
        <translation>检查其中列出的文件后，请删除 %1。</translation>
    </message>
    <message>
        <source>To put the test together, move its files into %1, then delete %2.</source>
        <translation>要使该测试完整，请将其文件移到 %1，然后删除 %2。</translation>
    </message>
    <message>
        <source>files of the test are not the ones it moved, so they were left as they are</source>
        <translation>该测试的文件已不是当时移动的文件，因此保持原样</translation>
    </message>
    <message>
        <source>These paths are in the data folder; see the details.</source>
        <translation>以上路径均在数据文件夹中，详见详情。</translation>
    </message>
    <message>
        <source>The data folder: %1</source>
        <translation>数据文件夹：%1</translation>
    </message>
    <message>
        <source>the record is not one this program wrote, so nothing in it was done</source>
        <translation>该记录不是本程序写入的，因此未执行其中任何操作</translation>
    </message>
    <message>
        <source>an earlier version of the program recorded it without what its files were, so it was neither finished nor undone</source>
        <translation>它由本程序的早期版本记录，未记下其文件的内容，因此既未完成也未撤销</translation>
    </message>
</context>
<context>
    <name>VisitDlg</name>
    <message>
        <source>Visit Info</source>
        <translation>就诊信息</translation>
    </message>
    <message>
        <source>Save modify</source>
        <translation>保存修改</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>身高</translation>
    </message>
    <message>
        <source>Weight</source>
        <translation>体重</translation>
    </message>
    <message>
        <source>No smoker</source>
        <translation>不吸烟</translation>
    </message>
    <message>
        <source>Smoker</source>
        <translation>吸烟</translation>
    </message>
    <message>
        <source>Ex-smoker</source>
        <translation>已戒烟</translation>
    </message>
    <message>
        <source>Physical examination</source>
        <translation>体检</translation>
    </message>
    <message>
        <source>Physical regular examination</source>
        <translation>定期体检</translation>
    </message>
    <message>
        <source>Smoke state</source>
        <translation>吸烟状况</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Visit reason</source>
        <translation>就诊原因</translation>
    </message>
    <message>
        <source>Department</source>
        <translation>科室</translation>
    </message>
    <message>
        <source>Bed</source>
        <translation>床号</translation>
    </message>
    <message>
        <source>Symptoms</source>
        <translation>症状</translation>
    </message>
    <message>
        <source>Risks</source>
        <translation>危险因素</translation>
    </message>
    <message>
        <source>Prescriptions</source>
        <translation>用药</translation>
    </message>
    <message>
        <source>Lung diseases</source>
        <translation>肺部疾病</translation>
    </message>
    <message>
        <source>Other diseases</source>
        <translation>其他疾病</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>备注</translation>
    </message>
    <message>
        <source>Click change photo</source>
        <translation>点击更换照片</translation>
    </message>
    <message>
        <source>New visit</source>
        <translation>新建就诊</translation>
    </message>
    <message>
        <source>History visit</source>
        <translation>历史就诊</translation>
    </message>
    <message>
        <source>Use the previous vist by default</source>
        <translation>默认沿用上次就诊信息</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Height can&apos;t be null</source>
        <translation>身高不能为空</translation>
    </message>
    <message>
        <source>Weight can&apos;t be null</source>
        <translation>体重不能为空</translation>
    </message>
    <message>
        <source>Height between 10~300</source>
        <translation>身高应在 10~300 之间</translation>
    </message>
    <message>
        <source>Weight between 10~300</source>
        <translation>体重应在 10~300 之间</translation>
    </message>
    <message>
        <source>Current day&apos;s visit info is exist</source>
        <translation>当天的就诊信息已存在</translation>
    </message>
    <message>
        <source>Save visit card information error</source>
        <translation>保存就诊卡信息出错</translation>
    </message>
    <message>
        <source>You have not made any changes</source>
        <translation>您没有做任何修改</translation>
    </message>
    <message>
        <source>Failed to save the photo</source>
        <translation>保存照片失败</translation>
    </message>
    <message>
        <source>Are you sure delete the visit info?</source>
        <translation>确定删除该就诊信息吗？</translation>
    </message>
    <message>
        <source>Failed to delete the visit info</source>
        <translation>删除就诊信息失败</translation>
    </message>
</context>
<context>
    <name>trendBoxWidget</name>
    <message>
        <source>Show predict</source>
        <translation>显示预计值</translation>
    </message>
</context>
</TS>
